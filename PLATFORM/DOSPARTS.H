// The parts of a DOS name, for the implementations of DOSNAME.H.
#ifndef PLATFORM_DOSPARTS_H
#define PLATFORM_DOSPARTS_H

#include <string>
#include <vector>

inline bool IsDosSeparator(char C) { return C == '/' || C == '\\'; }

// True when Component has more than 8 characters before its first dot or
// more than 3 after it ("." and ".." never).
bool DosLongerThan83(const std::string &Component);

// The components of Name (empty ones dropped, "\" and "/" alike); true when
// Name ends with a separator.
bool DosComponents(const char *Name, std::vector<std::string> &Components);

#endif
