// The locale of a Windows program: the console's output code page.
#include "PLATFORM/CODEPAGE.H"

#include <windows.h>

bool LocaleIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }
