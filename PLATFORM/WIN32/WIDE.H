// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// UTF-8 inside, UTF-16 at the edge: the names and texts that pass between
// the programs and the Windows API.
#ifndef PLATFORM_WIN32_WIDE_H
#define PLATFORM_WIN32_WIDE_H

#include <string>

std::wstring Widen(const std::string &Utf8);
std::string Narrow(const std::wstring &Wide);

// A host name as the wide-character API takes it, long paths included: a
// full path with the "\\?\" prefix.
std::wstring LongPath(const std::string &Utf8);

#endif
