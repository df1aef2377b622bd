// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// Standard output and standard error: consoles and raw writes.
#include "PLATFORM/TERMINAL.H"

#include <windows.h>

#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/SYSTABLE.H"
#include "WIDE.H"

namespace {

HANDLE Std(int Which) { return SysGetStdHandle(Which == TERMINAL_OUT ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool IsConsole(int Which) {
  DWORD Mode;
  return SysGetConsoleMode(Std(Which), &Mode) != 0;
}

}  // namespace

TTerminal DetectTerminal(int Which) {
  TTerminal T;
  HANDLE H = Std(Which);
  DWORD Mode;
  T.Tty = SysGetConsoleMode(H, &Mode) != 0;
  if (T.Tty) {
    // The console's own sequences, where it has them; texts go to it in
    // UTF-16, made from UTF-8, whatever its code page.
    T.Ansi = (Mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
             SysSetConsoleMode(H, static_cast<DWORD>(Mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) != 0;
    T.Utf8 = true;
  } else {
    T.Utf8 = LocaleIsUtf8();
  }
  return T;
}

bool TerminalWrite(int Which, const char *Data, std::size_t Len) {
  HANDLE H = Std(Which);
  if (IsConsole(Which)) {
    // In one call: a sequence split across writes is not always taken whole.
    std::wstring Wide = Widen(std::string(Data, Len));
    DWORD Done;
    return SysWriteConsoleW(H, static_cast<const VOID *>(Wide.data()), static_cast<DWORD>(Wide.size()), &Done,
                           static_cast<LPVOID>(nullptr)) != 0;
  }
  while (Len > 0) {
    DWORD Done = 0;
    if (!SysWriteFile(H, static_cast<LPCVOID>(Data), static_cast<DWORD>(Len), &Done, static_cast<LPOVERLAPPED>(nullptr)) ||
        Done == 0)
      return false;
    Data += Done;
    Len -= Done;
  }
  return true;
}

bool InputIsTerminal() {
  DWORD Mode;
  return SysGetConsoleMode(SysGetStdHandle(STD_INPUT_HANDLE), &Mode) != 0;
}

bool InputReadLine(std::string &Line) {
  Line.clear();
  HANDLE In = SysGetStdHandle(STD_INPUT_HANDLE);
  std::wstring Wide;
  for (;;) {
    wchar_t C;
    DWORD Got = 0;
    if (!ReadConsoleW(In, &C, 1, &Got, nullptr) || Got == 0) break;
    if (C == L'\n') {
      Line = Narrow(Wide);
      return true;
    }
    if (C != L'\r') Wide.push_back(C);
  }
  Line = Narrow(Wide);
  return !Line.empty();
}

bool SameTerminal() { return IsConsole(TERMINAL_OUT) && IsConsole(TERMINAL_ERR); }
