// INTLIST: the format of the interrupt list, shared by the programs that
// build its index and those that read it back.
//
// The list is read in pieces of at most LINE_SIZE - 1 characters (a longer
// line gives several pieces), each without its line end. A separator line
// opens an entry; the piece after it is the entry's title line. A separator
// line right after another one is that entry's title line.
#ifndef TOOLBOX_INTLIST_INTLIST_H
#define TOOLBOX_INTLIST_INTLIST_H

#include <cstddef>

#include "PLATFORM/STREAM.H"
#include "TOOLBOX/INTLIST/INDEX.H"

// The line buffer of the list: pieces of at most 199 characters.
const int LINE_SIZE = 200;

// A separator line begins with these eight dashes.
const char INTLIST_SEPARATOR[] = "--------";
const std::size_t INTLIST_SEPARATOR_LENGTH = 8;

// The columns of a separator line, from 0.
const std::size_t SEPARATOR_CATEGORY = 8;  // category character; '!' opens no entry
const std::size_t SEPARATOR_INTNO = 10;    // 2 hex digits: the interrupt
const std::size_t SEPARATOR_AH = 12;       // 2 hex digits: AH, when they are hex digits
const std::size_t SEPARATOR_AL = 14;       // 2 hex digits: AL, when they are hex digits
const std::size_t SEPARATOR_SECREG = 16;   // 2 characters: a second register's name
const std::size_t SEPARATOR_SECVALUE = 18; // 4 characters: its value, '-' ends it
const std::size_t SEPARATOR_END = 22;      // the rest is not read

// The flag word of a title line begins at this column (a '-' there: none).
const std::size_t TITLE_FLAGS = 7;

// The category character of a section that is no entry.
const char INTLIST_NO_ENTRY = '!';

// A table of the list is announced by "(Table nnnnn)" on its first line.
const char INTLIST_TABLE_MARKER[] = "(Table ";
const std::size_t INTLIST_TABLE_DIGITS = 5;

// True when Line begins with the eight dashes of a separator line.
bool IsSeparatorLine(const char *Line);

// A separator line opens an entry unless its category is '!'. When it does,
// Entry is cleared and receives the numbers of the line, and the result is
// true.
bool TakeSeparatorLine(const char *Line, TIntListIDX &Entry);

// The line after a separator line: flag word and title.
void TakeTitleLine(const char *Line, TIntListIDX &Entry);

// True when A and B hold the same fields that a separator line and a title
// line give (all but Position).
bool SameListFields(const TIntListIDX &A, const TIntListIDX &B);

// What reading an entry back from the list found.
enum TListCheck { LIST_MATCHES, LIST_DIFFERS, LIST_READ_FAILED };

// Reads back the separator line and the title line that end at
// Entry.Position, with the scan's own rules, however long they are: Text is
// the list opened as text ("rt"). LIST_MATCHES when they give Entry's
// fields; Separator (LINE_SIZE bytes) then receives the separator line,
// TitleStart the offset at which the title line begins, and Text stands
// right after the title line.
TListCheck CheckListEntry(TStream *Text, const TIntListIDX &Entry, char *Separator, long &TitleStart);

// The list read once, front to back, by the scan's rules: each call checks
// the next entry asked for, which must stand after the one before.
class TListWalk {
 public:
  // Text: the list opened as text, at its start. A strict walk is asked
  // for every entry of the list in turn: one that stands before the entry
  // asked for is no record's, and the walk says LIST_DIFFERS.
  explicit TListWalk(TStream *List, bool EveryEntry = false) : Text(List), Strict(EveryEntry) {}
  // As CheckListEntry; LIST_DIFFERS when no entry of the list has
  // Entry.Position (or it stands before the one checked last).
  TListCheck Check(const TIntListIDX &Entry, char *Separator, long &TitleStart);
  // After the last entry asked for: LIST_MATCHES when the list holds no
  // entry after it, LIST_DIFFERS when it does (an entry no record has).
  TListCheck Finish();
  // Goes on from At, where the stream now stands: right after the title
  // line of an entry that was checked by its own place (CheckListEntry on
  // the same stream), so that the walk need not read what lies before.
  void Resume(long At) {
    Last = At;
    Ended = false;
  }

 private:
  TStream *Text;
  bool Strict;
  long Last = -1;       // Position of the last entry found
  bool Ended = false;   // the end of the list was reached
};

#endif
