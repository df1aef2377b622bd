// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// The break key: the console's control handler.
#include "PLATFORM/BREAK.H"

#include <windows.h>

#include "PLATFORM/SYSTABLE.H"

namespace {

volatile LONG Pending = 0;
bool Installed = false;

BOOL WINAPI OnBreak(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&Pending, 1);
  return TRUE;
}

}  // namespace

void BreakInstall() { Installed = SysSetConsoleCtrlHandler(OnBreak, TRUE) != 0; }

void BreakRestore() {
  if (!Installed) return;
  SysSetConsoleCtrlHandler(OnBreak, FALSE);
  Installed = false;
}

bool BreakPending() { return Pending != 0; }

void BreakFlushKeyboard() {
  HANDLE In = SysGetStdHandle(STD_INPUT_HANDLE);
  DWORD Mode;
  if (SysGetConsoleMode(In, &Mode)) SysFlushConsoleInputBuffer(In);
}
