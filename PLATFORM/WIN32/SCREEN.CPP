// The full screen is not offered on Windows yet. The console's
// virtual-terminal mode would draw it, but its input comes as console
// events (keys, the buffer's size, clicks through ReadConsoleInput with
// ENABLE_MOUSE_INPUT, which the virtual-terminal input mode turns off) and
// giving the console back on every way out (Ctrl-C through
// SetConsoleCtrlHandler, a closed window, a crash through an unhandled
// exception filter) needs its own tests on a real console, which the
// Windows build here (MinGW, the tests under Wine) cannot run. Until then
// the program says so plainly and shows its usual output.
#include "PLATFORM/SCREEN.H"

bool ScreenStart(bool, std::string &Why) {
  Why = "the full-screen browser is not available on this system (Windows)";
  return false;
}

void ScreenStop() {}

void ScreenSize(int &Rows, int &Columns) {
  Rows = 0;
  Columns = 0;
}

void ScreenClear() {}

void ScreenPut(int, int, const std::string &, int) {}

void ScreenCursor(int, int, bool) {}

void ScreenShow() {}

TScreenKey ScreenReadKey() {
  TScreenKey K;
  K.Code = SCREEN_KEY_END_OF_INPUT;
  return K;
}
