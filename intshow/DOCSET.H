// intshow --docset DIR: the lists as a docset that Zeal and Dash open,
// DIR/Interrupt List.docset: Contents/Info.plist, the search index
// Contents/Resources/docSet.dsidx (SQLite) and the offline site in
// Contents/Resources/Documents, and an icon.
#ifndef INTSHOW_DOCSET_H
#define INTSHOW_DOCSET_H

#include <cstddef>
#include <string>

extern const char DOCSET_NAME[];  // "Interrupt List.docset"

// Writes the docset into Dir (made when missing) from the lists below
// KarvoPath. The docset is made whole beside its place and takes it in one
// step (where the system exchanges folders; elsewhere in two renames that
// the next build finishes), replacing the earlier one as a whole; one build
// at a time. False, with Why set, on a failure: the earlier docset is then
// as it was. Rows receives the rows of its search index.
bool BuildDocset(const std::string &Dir, std::size_t &Rows, std::string &Why);

#endif
