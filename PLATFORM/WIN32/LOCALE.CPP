// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// The locale of a Windows program: the console's output code page.
#include "PLATFORM/CODEPAGE.H"

#include <windows.h>

#include "PLATFORM/SYSTABLE.H"
#include "WIDE.H"

bool LocaleIsUtf8() { return SysGetConsoleOutputCP() == CP_UTF8; }

void HostNameForPlainConsole(std::string &Name) {
  std::wstring Wide = Widen(Name);
  if (Wide.empty()) return;
  int N = WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, Wide.data(), static_cast<int>(Wide.size()), nullptr, 0, "?", nullptr);
  if (N <= 0) return;
  std::string Out(static_cast<std::size_t>(N), '\0');
  WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, Wide.data(), static_cast<int>(Wide.size()), &Out[0], N, "?", nullptr);
  Name.swap(Out);
}
