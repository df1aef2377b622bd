// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// The locale of a Windows program: the console's output code page.
#include "PLATFORM/CODEPAGE.H"

#include <windows.h>

#include "PLATFORM/SYSTABLE.H"

bool LocaleIsUtf8() { return SysGetConsoleOutputCP() == CP_UTF8; }
