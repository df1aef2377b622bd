// LOOKUP: the references of the interrupt list, and the entries and tables
// that answer them.
//
// How to use it:
//
//   TReference Ref;
//   if (!ParseReference("INT 21/AX=4C00h\"DOS\"", Ref)) ... // not a reference
//
//   TIntListFiles Files;                  // the list and its index
//   std::string Why;
//   if (!Files.Open(ListName, IndexName, Why)) ...  // Why: one line to show
//
//   // Entries (Ref.Kind == REF_INT): found through the index, every one
//   // verified against the list before the call returns.
//   TAnswer Answer;
//   TLookupStatus S = FindEntries(Files, &Ref, TFilter(), SHOW_BY_RULE, Answer, Why);
//   // LOOKUP_FOUND: Answer.Full are shown in full, Answer.Rows as rows;
//   // LOOKUP_NOTHING: no entry; LOOKUP_STALE / LOOKUP_FAILED: Why tells.
//   TFound F;
//   for (std::size_t I = 0; I < Answer.Full.size(); ++I)
//     if (AnswerFull(Files, Answer, I, F)) {
//       std::string Row = EntryRow(F);                   // the summary row
//       Files.EntryLines(F, [](const std::string &Line) { ... });  // its lines
//     }
//   TFound R;
//   for (std::size_t I = 0; I < Answer.Rows.size(); ++I)
//     if (AnswerRow(Files, Answer, I, R)) ... EntryRow(R) ...
//
//   // Tables (Ref.Kind == REF_TABLE): their lines, straight from the list.
//   bool Found = Files.TableLines(Ref.Table, [](const std::string &Line) { ... });
//
// Keys and matching on their own: TakeEntryKey() gives the key of a
// separator line, MatchKey() tells how a key answers a reference.
//
// Texts are code page 437 as the list holds them; lines come without their
// line end (and without CRs).
#ifndef TOOLBOX_INTLIST_LOOKUP_H
#define TOOLBOX_INTLIST_LOOKUP_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "COMMON/TYPES.H"
#include "PLATFORM/FILESTATE.H"
#include "PLATFORM/STREAM.H"
#include "TOOLBOX/INTLIST/INDEX.H"
#include "TOOLBOX/INTLIST/INTLIST.H"

// One register and its value. AX, BX, CX and DX never stand here: they are
// kept as their halves (AH and AL...).
struct TRegister {
  char Name[4];  // upper case: "AH", "SI", "SF", "VX", "EAX"...
  word32 Value;
};

// The key of an entry, or what a reference names: the interrupt, then the
// registers in the order named.
struct TEntryKey {
  int IntNo = -1;
  int Count = 0;
  TRegister Regs[8];

  bool Add(const char *Name, word32 Value);  // false when full or named twice
  const TRegister *Find(const char *Name) const;
};

// The key of the entry that the separator line Line opens: interrupt at
// columns 10-11, AH at 12-13 and AL at 14-15 where they are hex digits, a
// second register named at 16-17 with its value at 18-21. False when Line
// is no separator line.
// Taken, when given, receives the fields of the line as the scan takes them.
bool TakeEntryKey(const char *Line, TEntryKey &Key, TIntListIDX *Taken = nullptr);

// "INT 21/AH=4Ch", "INT 2F/AX=1680h", "INT 2D/AL=00h", "INT 10/AX=4F02h/BX=0101h",
// "INT 20": a key as the list's references write it, the halves of a pair
// as the pair.
std::string KeyText(const TEntryKey &Key);

enum TReferenceKind { REF_INT, REF_TABLE };

struct TReference {
  TReferenceKind Kind = REF_INT;
  TEntryKey Key;           // REF_INT
  std::string FirstReg;    // the first register named ("AX", "AL"...), or empty
  std::string Qualifier;   // the text in double quotes, or empty
  long Table = -1;         // REF_TABLE: the table's number
  std::string Text;        // written the list's way: "INT 21/AX=4C00h", "#01395"
};

// "#00515 at INT 15/AH=C0h" and "#00515 [anything] at REF" name the table
// "#00515" (the rest says where it stands): the table's part of such a
// text, or the text as it is.
std::string TableOfAt(const std::string &Text);

// "INT 21/AX=4B00h", "INT 2D/AL=00h\"DTown\"", "int 14h/ah=06h", "21 4C",
// "21/4C", "2F/AX=1680h", "21", "#01395", "#01395 at INT 21/AH=4Ch": case and "h" as you like. The
// words of a command line may be joined with blanks. False when Text is no
// reference.
bool ParseReference(const std::string &Text, TReference &Ref);

// How the key of an entry answers a reference of the same interrupt.
enum TMatch {
  MATCH_NONE,
  MATCH_EXACT,    // the same registers with the same values
  MATCH_MORE,     // every register of the reference, and more
  MATCH_INEXACT,  // agrees on every register both name, and names the
                  // reference's first register (AX=4C00h and AH=4Ch)
};
TMatch MatchKey(const TReference &Ref, const TEntryKey &Key);

// Which entries are shown in full, which as rows: by rule, or all of them
// one way (-f, -r).
enum TShow { SHOW_BY_RULE, SHOW_ALL_FULL, SHOW_ALL_ROWS };

// The one rule of every answer, for the interrupt list and the companion
// lists alike, whatever shows it (the terminal, the site's links):
//   - a reference covers the entries whose key is its own (exact) and those
//     that name every register it names and more; without an exact match,
//     every entry that matches at all;
//   - a qualifier chooses first: when some covered entries hold it in their
//     title line, they alone are the answer;
//   - the exact entries are shown in full, the others as rows; without an
//     exact one, a single entry in full, several as rows.
// Item is the caller's number for an entry, in list order.
struct TCandidate {
  std::size_t Item;
  TMatch Match;
  bool Holds;  // its title line holds the qualifier
};
enum TReason {
  REASON_EXACT,      // its key is the reference's
  REASON_QUALIFIER,  // the qualifier chose it
  REASON_ONLY,       // the one entry the reference covers
  REASON_COVERED,    // the reference covers it (a row)
};
struct TChoice {
  std::size_t Item;
  bool Full;
  TReason Why;
};
// The answer in list order; empty when nothing answers.
std::vector<TChoice> ChooseAnswer(const std::vector<TCandidate> &Candidates, bool Qualified, TShow Show);
// The entry an answer leads with (the first in full, else the first row),
// where a link to the reference goes; -1 for an empty answer.
std::size_t LeadOf(const std::vector<TChoice> &Choices);

// True when Title holds Text, ASCII letters in any case.
bool TextHolds(const char *Title, const std::string &Text);

// The search of the lists, the same for intshow -s and the site's search:
// every word of the query (split at blanks) must begin a word of the
// entry's title line, ASCII letters in any case. A word of the title begins
// at its start or after a character that is no ASCII letter or digit (a
// byte of 128 or more counts as a letter): "a20" finds "ENABLE A20 GATE",
// not "AX=7A20h".
std::vector<std::string> SearchWords(const std::string &Query);
bool WordsBeginWords(const char *Text, const std::vector<std::string> &Words);

// The title line of an interrupt entry as its record keeps it: the flag
// word and " - " when there is one, then the title. What a qualifier is
// looked for in.
std::string EntryTitleText(const TIntListIDX &Entry);
// "INT 21 - " and the above: what the search looks in.
std::string EntrySearchText(const TIntListIDX &Entry);

// What narrows every answer down: category and the words of a search.
struct TFilter {
  char Category = '\0';  // '\0': any
  std::string Search;    // code page 437; empty: any
  std::vector<std::string> Words;
  void SetSearch(const std::string &Text);
  bool Accepts(const TIntListIDX &Entry) const;
  // An entry of a companion list, by its category and its title line.
  bool Accepts(char EntryCategory, const char *TitleLine) const;
};

// One entry found, verified against the list.
struct TFound {
  int32 Number = 0;   // its record in the index
  TIntListIDX Entry;  // the record
  TEntryKey Key;      // from its separator line
  char Separator[LINE_SIZE];
  long TitleStart = 0;  // the offset of its title line in the list
};

enum TLookupStatus { LOOKUP_FOUND, LOOKUP_NOTHING, LOOKUP_STALE, LOOKUP_FAILED };

// The message of a list that changed while an answer was read from it.
extern const char CHANGED[];

// The list and its index, open for reading. Names are DOS names (see
// PLATFORM/DOSNAME.H); messages name the host's files. The streams are
// closed by the destructor, or by the platform at the program's end: never
// make one static (it would close them a second time).
class TIntListFiles {
 public:
  TIntListFiles() = default;
  TIntListFiles(const TIntListFiles &) = delete;
  TIntListFiles &operator=(const TIntListFiles &) = delete;
  ~TIntListFiles();

  // Opens both and checks that the index can belong to the list (times,
  // sizes, count). False with a one-line message otherwise; Stale then
  // tells whether running intscan again mends it.
  bool Open(const char *ListName, const char *IndexName, std::string &Why, bool *Stale = nullptr);
  int32 Count() const { return Entries; }

  // Record N of the index. False when it cannot be read.
  bool Record(int32 N, TIntListIDX &Entry);

  // Verifies Entry (record N) against the list, by its own place; Found
  // receives all of it.
  TListCheck Verify(int32 N, const TIntListIDX &Entry, TFound &Found);

  // Starts a walk through the list from its start (see TListWalk).
  TListWalk Walk(bool EveryEntry = false);

  // True while the list is the file it was when opened, of the same size
  // and times: an answer read from it is from one version of the list.
  // (CHANGED is the message when it is not.)
  bool Unchanged();

  // Hands the lines of an entry to Line: from its title line as it stands
  // to the line before the next separator line. False on a read failure.
  bool EntryLines(const TFound &Found, const std::function<void(const std::string &)> &Line);

  // Hands the lines of table Number to Line: from the line that holds
  // "(Table nnnnn)" (and the caption line before it when it ends in ':') to
  // the line before the next empty line or separator line. False when
  // there is no such table; ReadFailed tells a failing read.
  bool TableLines(long Number, const std::function<void(const std::string &)> &Line, bool *ReadFailed = nullptr);

  // Where things stand in the list as stored, for answers that tell it.
  // The start of the line that holds byte At; -1 when it cannot be read.
  long LineStart(long At) { return LineStartOfRaw(At); }
  // The number (from 1) of the line that holds byte At, for each of At (in
  // any order), from one reading of the list up to the last of them. False
  // on a read failure.
  bool LineNumbers(const std::vector<long> &At, std::vector<long> &Numbers);
  // Where the first marker "(Table nnnnn)" of each of Numbers stands, -1
  // for one not found before the end of the text, from one reading of the
  // list up to the last found. False on a read failure.
  bool TableMarkers(const std::vector<long> &Numbers, std::vector<long> &At);

  // The host names, for messages.
  const std::string &ListHost() const { return ListHostName; }
  const std::string &IndexHost() const { return IndexHostName; }

  TStream *ListText() { return Text; }  // the list as text, for a walk

  class TVerifier;  // checks records in index order, reading the list once

 private:
  long LineStartOfRaw(long At);  // the start of the line that holds byte At; -1: unreadable
  TStream *Text = nullptr, *Raw = nullptr, *Index = nullptr;
  TFileState Opened;  // the list when it was opened
  int32 Entries = 0;
  long long ListSize = 0;
  std::string ListHostName, IndexHostName;
};

// The entries that answer a reference, every one verified against the list:
// their record numbers, in index order, Full those shown in full (read
// them back with AnswerFull), Rows those shown as rows (AnswerRow). Small
// for any answer: a few bytes an entry.
struct TAnswer {
  std::vector<int32> Full;
  std::vector<long> FullTitle;  // where the title line of each of Full starts
  std::vector<int32> Rows;
  // The key columns of the separator lines where the record does not tell
  // all of the key, by record number (ascending).
  std::vector<std::pair<int32, std::string>> Separators;
  // Why each of Full and of Rows is in the answer (ChooseAnswer's reason),
  // when a reference asked; empty for -l and -s.
  std::vector<TReason> FullWhy, RowWhy;
};

// How the records answer Ref (REF_INT), by ChooseAnswer: Choices in index
// order, Numbers[Choice.Item] the record of each. The candidates are the
// records of Ref's interrupt that Filter accepts: among the record numbers
// of Among when given (those of the interrupt, in index order), else among
// all. A record that does not tell all of its key has its separator line
// read for it; nothing else is verified. LOOKUP_FOUND (with no choice when
// nothing answers), else LOOKUP_STALE or LOOKUP_FAILED with Why.
TLookupStatus ChooseEntries(TIntListFiles &Files, const TReference &Ref, const TFilter &Filter, TShow Show,
                            std::vector<TChoice> &Choices, std::vector<int32> &Numbers, std::string &Why,
                            const std::vector<int32> *Among = nullptr);

// Ref (REF_INT): the entries ChooseAnswer takes, in Full and Rows. Ref null: every entry that Filter accepts, in Rows (-l,
// -s). Show says whether full or rows are forced. Every record the answer
// uses is verified before the call returns, in index order, reading the
// list once front to back (a record far from the one before is checked by
// its own place, the rest by the walk).
TLookupStatus FindEntries(TIntListFiles &Files, const TReference *Ref, const TFilter &Filter, TShow Show,
                          TAnswer &Answer, std::string &Why);

// Entry I of Answer's Full, read back from the index: Found gets the
// record, the key and the start of its title line (for EntryLines); its
// Separator holds the columns of the key only.
bool AnswerFull(TIntListFiles &Files, const TAnswer &Answer, std::size_t I, TFound &Found);

// Row I of Answer, read back from the index: Found gets the record and the
// key; its Separator holds the columns of the key only, TitleStart is -1.
// Without WithKey, Found.Key is not set: the row's text (EntryRow) does not
// need it.
bool AnswerRow(TIntListFiles &Files, const TAnswer &Answer, std::size_t I, TFound &Found, bool WithKey = true);

// The key that the fields of a record name. Sure is false when the
// separator line may hold more than the record tells (an AL without an
// AH): TakeEntryKey of the line then tells.
TEntryKey RecordKey(const TIntListIDX &Entry, bool &Sure);

// The first 22 columns of the separator line that would give Entry, into
// Columns (23 bytes).
void SeparatorOf(const TIntListIDX &Entry, char *Columns);

// The summary row of an entry, without line end: "INT 21 - AH=  4C" and
// its second register as the separator line has them, the flag word, the
// title.
std::string EntryRow(const TFound &Found);
// The same into Row, whose room is kept from one row to the next.
void EntryRow(const TFound &Found, std::string &Row);

// The message of an answer that found nothing: of the reference Ref, else
// of the search Search (as the user gave it), else of the whole list.
std::string NothingFound(const TReference *Ref, const std::string &Search);

// Text cut to at most Max characters for a message ("..." at the cut).
std::string CutForMessage(const std::string &Text, std::size_t Max = 60);

#endif
