// The filter of treezap: how it is taken from the command line and how it
// matches a name.
#ifndef TREEZAP_FILTRE_H
#define TREEZAP_FILTRE_H

#include <string>

const std::size_t FILTRE_MAX = 255;

// The first run of characters above 0x20 in the arguments, taken as if
// joined by blanks, whole; empty when there is none.
std::string FirstArgument(int Argc, const char *const *Argv);

// False when the filter names a drive or a directory.
bool FiltreIsPlain(const std::string &Filtre);

// DOS wildcard rules, extended to long names: filter and name are split at
// their last '.', and each part matches on its own. '?' matches one
// character, or nothing at the end of the part; '*' matches the rest of the
// part; letters match in any case (ASCII letters only). With Utf8, a
// character of the name is a valid UTF-8 sequence, or else one byte;
// without, one byte.
bool FiltreMatches(const std::string &Filtre, const char *Name, bool Utf8 = false);

#endif
