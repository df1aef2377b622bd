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

#endif
