// The filter of treezap: how it is taken from the command line and how it
// matches a name.
#ifndef TREEZAP_FILTRE_H
#define TREEZAP_FILTRE_H

#include <string>

const std::size_t FILTRE_MAX = 255;

// The first run of characters above 0x20 in the arguments, taken as if
// joined by blanks, whole; empty when there is none.
std::string FirstArgument(int Argc, const char *const *Argv);

// The filter's length in characters: with Utf8 a valid UTF-8 sequence is
// one character and a stray byte another; without, each byte is one.
std::size_t FiltreLength(const std::string &Filtre, bool Utf8);

// What the first word asks for: the usage text (--help, -h, /?), the
// version (--version), or else a walk with the word as its filter.
enum TFirstWord { WORD_FILTRE, WORD_HELP, WORD_VERSION };
TFirstWord FirstWordKind(const std::string &Word);

// False when the filter names a drive or a directory.
bool FiltreIsPlain(const std::string &Filtre);

// DOS wildcard rules, extended to long names: filter and name are split at
// their last '.', and each part matches on its own. '?' matches one
// character, or nothing at the end of the part; '*' matches the rest of the
// part; letters match in any case (ASCII letters only). With Utf8, a
// character of the name is a valid UTF-8 sequence, or else one byte;
// without, one byte. In the filter as in the name: a character of the
// filter that is not '?' or '*' matches only the same character, so a stray
// byte never matches the first byte of a longer sequence.
bool FiltreMatches(const std::string &Filtre, const char *Name, bool Utf8 = false);

#endif
