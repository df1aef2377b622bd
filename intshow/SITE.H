// The offline reference: the interrupt list and its companion lists as a
// static, cross-linked web site.
//
// One page per interrupt, one per companion list, an index page, a search
// page and its data. Every entry has an id, its summary row as a heading
// and its text as the list has it, monospaced, in UTF-8. Every SeeAlso
// item, table reference and reference into a companion list that names
// something is a link; what a reference names is decided by resolvers.
#ifndef INTSHOW_SITE_H
#define INTSHOW_SITE_H

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TOOLBOX/INTLIST/COMPANION.H"
#include "TOOLBOX/INTLIST/LISTTEXT.H"
#include "TOOLBOX/INTLIST/LOOKUP.H"

// A place in the site: a section of a list, or a table of it.
struct TSiteTarget {
  int List = -1;  // SITE_INTERRUPTS, or a companion list's number
  bool Table = false;
  std::size_t Index = 0;  // the section, or the table
};

const int SITE_INTERRUPTS = -2;

// Where a reference stands: a list and its section.
struct TSiteContext {
  int List = SITE_INTERRUPTS;
  std::size_t Section = 0;
};

class TSiteLists;

// Names the place a reference leads to. Reference is the item as written
// ("AH=4Ch", "INT 21/AX=4C00h", "#01395", "PORT 0060h\"KEYBOARD\"").
class TSiteResolver {
 public:
  virtual ~TSiteResolver() = default;
  // True, with Target set, when the reference names something.
  virtual bool Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
                       TSiteTarget &Target) const = 0;
};

// The lists the site is made of.
class TSiteLists {
 public:
  TListText Interrupts;
  bool HasCompanion[COMPANION_COUNT] = {};
  TListText Companions[COMPANION_COUNT];
  std::vector<TCompanionEntry> CompanionIndex[COMPANION_COUNT];

  // The keys of the interrupt list's entries (from their separator lines),
  // and the entries of each interrupt, in list order.
  // The files as the host names them, for messages: the interrupt list's,
  // each companion list's (empty for one that is not there).
  std::string InterruptHost;
  std::string CompanionHost[COMPANION_COUNT];
  const std::string &Host(int N) const { return N == SITE_INTERRUPTS ? InterruptHost : CompanionHost[N]; }

  std::vector<TEntryKey> InterruptKeys;
  // Per section: the title line as the record keeps it (what a qualifier is
  // looked for in) and the text the search looks in (see EntrySearchText).
  std::vector<std::string> InterruptTitles, InterruptSearch;
  std::vector<std::size_t> EntriesOf[256];
  // The entries of each interrupt by one register of their key and its
  // value ("AH", 4Ch), and those whose key lacks that register: the only
  // entries that can answer a reference naming it (see MatchKey).
  struct TRegisterValue {
    int IntNo;
    std::string Name;
    word32 Value;
    bool operator<(const TRegisterValue &O) const {
      return IntNo != O.IntNo ? IntNo < O.IntNo : Name != O.Name ? Name < O.Name : Value < O.Value;
    }
  };
  std::map<TRegisterValue, std::vector<std::size_t>> EntriesWith;
  // The sections of the entries of IntNo whose key does not name Name.
  std::vector<std::size_t> EntriesWithout(int IntNo, const std::string &Name) const;

  const TListText &List(int N) const { return N == SITE_INTERRUPTS ? Interrupts : Companions[N]; }
  // Takes the interrupt list's text and indexes its entries.
  void SetInterrupts(TListText Text);
  // Takes a companion list's text and indexes its entries.
  void SetCompanion(int N, TListText Text);
};

// References into the companion lists and their tables ("#P0001"): the
// entry the answer leads with, as for interrupts.
class TCompanionResolver : public TSiteResolver {
 public:
  bool Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
               TSiteTarget &Target) const override;
};

// The interrupt list's tables by their plain numbers ("#01395").
class TTableResolver : public TSiteResolver {
 public:
  bool Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
               TSiteTarget &Target) const override;
};

// References to interrupt entries, by the rule of every answer (ChooseAnswer):
// "INT 21/AH=4Ch", "INT 2D/AL=00h\"DTown\"", and in the interrupt list the
// relative items ("AH=26h": the interrupt of the entry it stands in). The
// entry the answer leads with: the one intshow shows first in full.
class TInterruptResolver : public TSiteResolver {
 public:
  bool Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
               TSiteTarget &Target) const override;

 private:
  // The answers given, by the reference's absolute text: a list names the
  // same entries many times over.
  mutable const TSiteLists *Answered = nullptr;
  mutable std::map<std::string, std::pair<bool, TSiteTarget>> Answers;
};

// All of the above: companion references, tables, interrupt references.
std::unique_ptr<TSiteResolver> MakeSiteResolver();

// Asks each resolver in turn.
class TResolverChain : public TSiteResolver {
 public:
  void Add(std::unique_ptr<TSiteResolver> Resolver) { Resolvers.push_back(std::move(Resolver)); }
  bool Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
               TSiteTarget &Target) const override;

 private:
  std::vector<std::unique_ptr<TSiteResolver>> Resolvers;
};

// The key of an interrupt list entry from its separator line (TakeEntryKey)
// as KeyText writes it: "INT 21/AH=4Ch", "INT 2F/AX=1680h". False for a
// line that opens no entry (a note).
bool InterruptKey(const std::string &Separator, int &IntNo, std::string &Key);

// Where the site places an interrupt list's entry, for those who name its
// place without laying the site out:
// the page of the Ordinal-th (from 0) of the Count entries of interrupt
// IntNo: its page, or the part of it that holds the entry;
std::string InterruptEntryPage(int IntNo, std::size_t Ordinal, std::size_t Count);
// the id its separator line asks for ("" when the line is too short to
// give one: the entry then has an id of its section's number);
std::string InterruptEntryId(const std::string &Separator);
// the id it gets when it is the N-th (from 0) on its page to ask for Id
// (no other id of the page being of that form);
std::string NthId(const std::string &Id, std::size_t N);
// its heading: its key as KeyText writes it, then the flag word and title
// of its title line.
std::string InterruptEntryHeading(const std::string &Key, const std::string &TitleLine);
// A SeeAlso item of an entry of interrupt IntNo as the reference it makes
// into the interrupt list: "INT 21/AH=4Dh" for "AH=4Dh"; false for one that
// names no interrupt.
bool InterruptReferenceText(const std::string &Item, int IntNo, std::string &Text);

// Writes the site into Dir (a host path; created when missing). One build of
// a folder at a time (the lock file .DIR.intshow-lock beside it); the pages
// are made whole in a folder beside Dir (.DIR.intshow-new), each stored on
// the device, and then take Dir's place in one step, where the system can
// exchange two folders (Linux), else in two renames that the next build
// finishes or undoes. At every moment Dir holds the earlier site or the new
// one, whole. Files of Dir that were not the earlier site's come back into
// the new one. False, with Why set, on a failure: the earlier site is then
// as it was.
bool WriteSite(const TSiteLists &Lists, const TSiteResolver &Resolver, const std::string &Dir, std::string &Why);

// The pages of the site, each stored on the device, and the file that names
// them (SITE_MANIFEST), into the folder Folder, which must be empty: what
// WriteSite puts in place, and a docset holds. False, with Why set
// ("interrupted" after a break), on a failure.
bool WriteSitePages(const TSiteLists &Lists, const TSiteResolver &Resolver, const std::string &Folder,
                    std::string &Why);

// intshow --html: the site of the interrupt list below KarvoPath and of the
// companion lists found beside it, read from the lists themselves.
bool BuildSite(const std::string &Dir, std::string &Why);

// The lists below KarvoPath as the site reads them: the interrupt list and
// the companion lists found beside it (a missing one left out). False,
// with Why set, when one that is there cannot be read.
bool LoadSiteLists(TSiteLists &Lists, std::string &Why);
// Companion list C (below KARVOPATH) into Lists alone: a list that is not
// there is left out; false with Why when it is there but cannot be read.
bool LoadCompanionList(TSiteLists &Lists, int C, std::string &Why);
// The same from the host folder Dir (names in any case; INTERRUP.LST or
// its long name), or below KARVOPATH when Dir is empty.
bool LoadSiteLists(TSiteLists &Lists, const std::string &Dir, std::string &Why);

// Where each section and table of the lists stands in the site: its page
// and its id there, as the site writer places them.
class TSiteMap {
 public:
  explicit TSiteMap(const TSiteLists &Lists);
  ~TSiteMap();
  TSiteMap(const TSiteMap &) = delete;
  TSiteMap &operator=(const TSiteMap &) = delete;
  // False when Target is no place of the site.
  bool Place(const TSiteTarget &Target, std::string &Page, std::string &Id) const;
  // True when the section of List is an entry (not the preamble or a note).
  bool IsEntry(int List, std::size_t Section) const;
  // Its heading in the site (code page 437): the key and the title of an
  // entry, the name of a note.
  std::string Heading(int List, std::size_t Section) const;

 private:
  struct TImpl;
  TImpl *Impl;
};

// The items of a SeeAlso line ("SeeAlso: AH=4Dh,INT 22\"DOS\""): split at
// commas outside double quotes, blanks around them dropped, as the site
// links them. Empty for a line that is no SeeAlso line.
std::vector<std::string> SeeAlsoItems(const std::string &Line);
// The same as places in the line: what intshow --check points at.
struct TSpan {
  std::size_t Start;
  std::size_t Length;
};
std::vector<TSpan> SeeAlsoSpans(const std::string &Line);
// The places of Text (a line of a list) that the site links: each SeeAlso
// item that names something as a whole, else the references in it; in any
// other line the references of running text (see ReferenceAt). Names tells
// whether a reference names something where the line stands.
std::vector<TSpan> LinkedSpans(const std::string &Text, const std::function<bool(const std::string &)> &Names);
// True for the characters a reference in running text may begin with.
bool MayBeginReference(char C);
// The length of a reference that may begin at Text[At]: a table number, a
// companion key, an INT reference; with its qualifier. 0 when none begins
// there (also when a letter or digit, '#' or '@' stands before it).
std::size_t ReferenceAt(const std::string &Text, std::size_t At);

// The category characters and their names, from the list's own CATEGORIES
// note ("A - applications, a - access software (screen readers, etc),").
std::map<char, std::string> CategoryNames(const TListText &T);

// The file of a site's folder that names the site's files, and the mark of
// a site that is being made.
extern const char SITE_MANIFEST[];
extern const char SITE_BUILDING[];

#endif
