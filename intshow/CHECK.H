// intshow --check: the faults of the interrupt list and its companion lists
// that a reader meets, found with the reader's own rules (the site's
// resolvers, the site's way of finding references) and reported as
// compilers report theirs: "FILE:LINE:COLUMN: warning: TEXT [KIND]", the
// line, a caret under the place.
#ifndef INTSHOW_CHECK_H
#define INTSHOW_CHECK_H

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SITE.H"

// One fault. Line and Column count from 1; Column counts bytes (a tab is
// one).
struct TFinding {
  int List = SITE_INTERRUPTS;  // SITE_INTERRUPTS or a companion list's number
  std::size_t Line = 0;
  std::size_t Column = 0;
  std::string Kind;  // "unresolved-reference"...
  std::string Text;  // the message, without the kind
  bool Note = false;  // a note rather than a warning
};

// The kinds, in the order --help and the manual give them; Default: on
// without --check=KIND.
struct TCheckKind {
  const char *Name;
  bool Default;
  const char *What;
};
extern const TCheckKind CHECK_KINDS[];
extern const std::size_t CHECK_KIND_COUNT;

// The kinds chosen by the value of --check=...: a comma-separated list of
// names, each taken alone ("unresolved-reference,separator": only these),
// or with '-' in front, left out of the default kinds ("-line-end"); "all"
// is every kind. An empty Spec: the default kinds. False, with Why set, for
// a name that is no kind.
bool ChooseCheckKinds(const std::string &Spec, std::set<std::string> &Kinds, std::string &Why);

// Every fault of the chosen kinds in Lists, in the order of the report:
// the interrupt list, then the companion lists in their order; within one,
// by line, column and kind.
std::vector<TFinding> CheckLists(const TSiteLists &Lists, const TSiteResolver &Resolver,
                                 const std::set<std::string> &Kinds);

// Where a report goes, piece by piece: Host true for a host text (a file's
// name), false for a code page 437 text (the list's own).
using TReportWriter = std::function<void(const std::string &Text, bool Host)>;

// The report of Findings: each fault, its line and the caret, then the
// summary ("3 warnings in 7 files").
void CheckReport(const TSiteLists &Lists, const std::vector<TFinding> &Findings, const TReportWriter &Write);

// The lists below KARVOPATH (Dir empty) or in Dir read, and their faults
// of the kinds Spec chooses found. False, with Why set, when Spec names no
// kind or the lists cannot be read.
bool LoadAndCheck(const std::string &Spec, const std::string &Dir, TSiteLists &Lists, std::set<std::string> &Kinds,
                  std::vector<TFinding> &Found, std::string &Why);

// intshow --check[=KINDS] [DIR]: the lists below KARVOPATH (Dir empty) or in
// Dir checked, the report written. The exit status: 0 no fault, 1 faults, 2
// the lists could not be read or KINDS names no kind (Why set).
int RunCheck(const std::string &Spec, const std::string &Dir, const TReportWriter &Write, std::string &Why);

#endif
