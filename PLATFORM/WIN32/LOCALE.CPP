// The locale of a Windows program: the console's output code page.
#include "PLATFORM/CODEPAGE.H"

#include <windows.h>

#include "PLATFORM/SYSTABLE.H"

bool LocaleIsUtf8() { return SysGetConsoleOutputCP() == CP_UTF8; }
