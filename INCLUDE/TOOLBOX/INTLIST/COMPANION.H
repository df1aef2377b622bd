// The companion lists of the interrupt list (ports, memory, CMOS, model-
// specific registers, I2C devices, far calls): their entries, their keys,
// the references into them and which entries a reference finds.
//
// A companion list lies beside the interrupt list and has its format: each
// entry opens with a separator line (its type letter at position 10) and a
// title line that begins with the entry's key ("PORT 0060-006F - ...",
// "MEM 0040h:0017h - ...", "CMOS 0Fh - ...", "MSR 00000010h - ...",
// "I2C 86h/28h - ...", "CALL 0060h:0003h - ..."). The key is read from the
// title line, which every entry has, also the few whose separator line
// holds no key. The lists are small and read whole at the time of a query.
#ifndef TOOLBOX_INTLIST_COMPANION_H
#define TOOLBOX_INTLIST_COMPANION_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "TOOLBOX/INTLIST/LISTTEXT.H"
#include "TOOLBOX/INTLIST/LOOKUP.H"

struct TCompanionList {
  const char *File;      // its DOS name, beside INTERRUP.LST
  const char *Word;      // the word its titles and references begin with
  char Type;             // the type letter of its separator lines
  char TableLetter;      // the letter of its table numbers: (Table P0001)
  const char *Page;      // its page in the site
  const char *Name;      // what it is, for people
};

const int COMPANION_COUNT = 6;
extern const TCompanionList COMPANION_LISTS[COMPANION_COUNT];
enum { COMPANION_PORTS, COMPANION_MEMORY, COMPANION_CMOS, COMPANION_MSR, COMPANION_I2C, COMPANION_FARCALL };

// A key: the list, its values (upper case, without "h", without leading
// zeros when they are hex digits; a value holding placeholders such as
// "xxxx" or "02Cx" is kept as written) and what joins them: '-' a range
// (ports, CMOS; "1Ch,1Dh" is read as a range too), ':' segment and offset
// (memory, far calls), '/' the parts of an I2C address, '\0' one value.
struct TCompanionKey {
  int List = -1;
  std::vector<std::string> Values;
  char Join = '\0';
};

// A reference: "PORT 60", "PORT 0060h-0064h", "MEM 0040h:0017h\"PC\"",
// "CMOS 0Fh", "MSR 10h", "I2C 86h/28h", "CALL 0060h:0003h", "@0060h:0003h",
// in any case, "h" or not, with at most one qualifier in double quotes. A
// port may be followed by its direction ("PORT 0061h-W").
struct TCompanionRef {
  TCompanionKey Key;
  std::string Qualifier;
};

// Reads the key at the start of Text (the word, blanks, the values). End
// receives where the key stops. False when Text does not begin with one.
bool ReadCompanionKey(const std::string &Text, TCompanionKey &Key, std::size_t &End);

// Reads a whole reference; false when Text is not one (something follows).
bool ParseCompanionReference(const std::string &Text, TCompanionRef &Ref);

// "#P0001": the list whose tables have that letter, and the number as
// written ("P0001"); "#P0001 at PORT 60" too (see TableOfAt). False for
// anything else, "#01395" included.
bool ParseCompanionTable(const std::string &Text, int &List, std::string &Number);

// An entry of a companion list: a section whose title line begins with the
// list's word and a key.
struct TCompanionEntry {
  std::size_t Section = 0;
  char Category = '\0';  // of its separator line, as TFilter takes it
  TCompanionKey Key;
  std::string Title;  // the title line as it stands
};

// Wanted, when given, is asked first, with the section's category and its
// title line: what it does not want is left out (a search, cheaply).
std::vector<TCompanionEntry> CompanionEntries(const TListText &Text, int List,
                                              const std::function<bool(char, const char *)> &Wanted = nullptr);

struct TCompanionMatch {
  std::size_t Entry;  // index in the entries
  // MATCH_EXACT: the entry's key is the reference's, or its range starts
  // at the reference's value; MATCH_MORE: a range of ports or CMOS bytes
  // that holds the reference's; MATCH_INEXACT: the same memory byte
  // written another way, an I2C address that agrees on the values both
  // name (taken only when nothing is exact).
  TMatch Match;
};

// The entries a reference matches, in list order, and how.
std::vector<TCompanionMatch> MatchCompanion(const std::vector<TCompanionEntry> &Entries,
                                            const TCompanionRef &Ref);

// The answer to Ref by the rule of every answer (ChooseAnswer): Item is the
// entry's index. Filter, when given, leaves out the entries it does not
// accept (category, search words) before the choice.
std::vector<TChoice> AnswerCompanion(const std::vector<TCompanionEntry> &Entries, const TCompanionRef &Ref,
                                     TShow Show, const TFilter *Filter = nullptr);

#endif
