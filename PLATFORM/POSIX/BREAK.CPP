#include "PLATFORM/BREAK.H"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t Pending = 0;
struct sigaction Previous;
bool Installed = false;

void OnBreak(int) { Pending = 1; }

}  // namespace

void BreakInstall() {
  struct sigaction Action {};
  Action.sa_handler = OnBreak;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  if (sigaction(SIGINT, &Action, &Previous) == 0) Installed = true;
}

void BreakRestore() {
  if (!Installed) return;
  sigaction(SIGINT, &Previous, nullptr);
  Installed = false;
}

bool BreakPending() { return Pending != 0; }

void BreakFlushKeyboard() {
  if (isatty(0)) tcflush(0, TCIFLUSH);
}
