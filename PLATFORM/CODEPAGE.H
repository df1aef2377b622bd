// Code page 437 texts on a host terminal.
#ifndef PLATFORM_CODEPAGE_H
#define PLATFORM_CODEPAGE_H

#include <cstddef>
#include <string>

// Appends the Len bytes of S, read as code page 437, to Out in UTF-8.
// Bytes below 0x80 are copied as they are.
void Cp437ToUtf8(const char *S, std::size_t Len, std::string &Out);

// True when the locale named by LC_ALL, LC_CTYPE or LANG (the first one
// set) uses UTF-8.
bool LocaleIsUtf8();

// A host name (a file's path) made ready for a console that is neither a
// terminal nor UTF-8, where the programs' texts go as code page 437 bytes:
// on Windows, whose names are UTF-8 inside, it is given in code page 437 too
// (a character that code page lacks as '?'), never as bytes of another
// encoding; elsewhere its bytes are the name and stay as they are.
void HostNameForPlainConsole(std::string &Name);

#endif
