// A list of the interrupt list's family (the interrupt list itself or one
// of its companion lists) held whole in memory: its lines, its sections
// (from one separator line to the next) and its tables.
#ifndef TOOLBOX_INTLIST_LISTTEXT_H
#define TOOLBOX_INTLIST_LISTTEXT_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "TOOLBOX/INTLIST/INTLIST.H"

// One line: byte offsets in the file as stored. End stands before the line
// end (and before any CR in front of it).
struct TListLine {
  std::size_t Start = 0;
  std::size_t End = 0;
};

// A separator line and the lines up to the next one. The text before the
// first separator line is a section of its own, the preamble.
struct TListSection {
  std::size_t FirstLine = 0;  // the separator line (the first line for the preamble)
  std::size_t EndLine = 0;    // one past the section's last line
  bool Preamble = false;
  char Category = '\0';       // position 8 of the separator line; '!' for a note
};

// "(Table 01395)", "(Table P0001)": a table, shown from its caption line.
struct TListTable {
  std::string Number;         // as written: "01395", "P0001"
  std::size_t FirstLine = 0;  // the caption line when it ends in ':', else the line holding the marker
  std::size_t EndLine = 0;    // one past the table's last line (before an empty line or a separator)
  std::size_t Section = 0;
};

// How reading a list whole went.
enum TListLoad {
  LIST_READ,
  LIST_MISSING,     // nothing of that name
  LIST_NOT_PLAIN,   // a folder, a device, a FIFO...: never read
  LIST_UNREADABLE,  // a read failed
  LIST_CHANGING,    // it changed each time it was read
};

// The message of what went wrong: What is "interrupt list" or "companion
// list", Host the file's host name.
std::string ListTrouble(TListLoad Got, const std::string &What, const std::string &Host);

class TListText {
 public:
  // Reads the file Name (a DOS name, see PLATFORM/DOSNAME.H) whole, as it
  // stands at one moment: only a regular file, never more than its size
  // when opened, and again when it changed while it was read (at most three
  // times).
  TListLoad Read(const std::string &Name);
  // The same; false when it could not be read.
  bool Load(const std::string &Name);
  // Takes Bytes as the file's content.
  void SetBytes(std::string Bytes);

  // The line's characters without its line end; a CR inside it is dropped,
  // as a DOS text stream drops it.
  std::string Line(std::size_t N) const;
  // True when the line begins with eight dashes.
  bool IsSeparator(std::size_t N) const;
  // The section whose lines hold the byte offset Offset, or npos.
  std::size_t SectionAt(std::size_t Offset) const;
  // The table numbered Number (as written, any case), or npos.
  std::size_t FindTable(const std::string &Number) const;

  std::string Bytes;
  std::vector<TListLine> Lines;
  std::vector<TListSection> Sections;
  std::vector<TListTable> Tables;

 private:
  void Split();
  // The first table of each number, the number in upper case.
  std::map<std::string, std::size_t> TableByNumber;
};

#endif
