// intshow --diff: what changed between two releases of the interrupt list
// and its companion lists, entry by entry and table by table rather than
// line by line.
//
// An entry is known by its key and its title line (the interrupt list's
// entries by the key of their separator line, a companion list's by their
// title line, which begins with the key; a note by its separator line and
// the line after it); a table by its number. Entries of the same name are
// paired in their order. A pair whose text differs is changed (an entry's
// text leaves its tables out: they are compared on their own); a pair of
// the same text out of its order among the other pairs is moved.
#ifndef INTSHOW_DIFF_H
#define INTSHOW_DIFF_H

#include <cstddef>
#include <string>
#include <vector>

#include "CHECK.H"
#include "SITE.H"

enum TChangeKind { CHANGE_ADDED, CHANGE_REMOVED, CHANGE_CHANGED, CHANGE_MOVED };

struct TChange {
  TChangeKind Kind = CHANGE_ADDED;
  bool Table = false;
  int List = SITE_INTERRUPTS;
  std::string Group;              // "INT 21", "INTERRUP.LST" (its notes), "PORTS.LST"
  std::string Label;              // the title line, or "table 01395"
  std::size_t OldLine = 0;        // from 1; 0 where there is none (added)
  std::size_t NewLine = 0;        // 0 where there is none (removed)
  std::vector<std::string> OldText, NewText;  // the lines compared
};

// The changes from Old to New, in the order of the report: list by list
// (the interrupt list, then the companion lists), group by group (INT 00 to
// INT FF, then the notes), entries before tables, each in its list order.
std::vector<TChange> DiffLists(const TSiteLists &Old, const TSiteLists &New);

// The report: a summary line per group ("INT 21: 3 added, 1 changed"),
// then each change; with Verbose a unified diff of each changed entry's
// lines.
void DiffReport(const TSiteLists &Old, const TSiteLists &New, const std::vector<TChange> &Changes, bool Verbose,
                const TReportWriter &Write);

// The lists of the folders OldDir and NewDir read and compared. False, with
// Why set, when a folder's lists cannot be read.
bool LoadAndDiff(const std::string &OldDir, const std::string &NewDir, TSiteLists &Old, TSiteLists &New,
                 std::vector<TChange> &Changes, std::string &Why);

// intshow --diff OLD NEW: the exit status of diff: 0 the same, 1 changes, 2
// the lists of a folder could not be read (Why set).
int RunDiff(const std::string &OldDir, const std::string &NewDir, bool Verbose, const TReportWriter &Write,
            std::string &Why);

// The unified diff of two texts' lines, three lines of context, without its
// two header lines. Empty when they are the same.
std::string UnifiedDiff(const std::vector<std::string> &A, const std::vector<std::string> &B);

#endif
