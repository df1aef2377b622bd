// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// The break key: SIGINT, caught with sigaction.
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
  // Only the terminal's foreground job owns what was typed; a job in the
  // background would be stopped for touching it.
  // SIGTTOU is held meanwhile, so that a move to the background between the
  // test and the flush cannot stop the program either.
  if (!isatty(0)) return;
  sigset_t Hold, Saved;
  sigemptyset(&Hold);
  sigaddset(&Hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &Hold, &Saved);
  if (tcgetpgrp(0) == getpgrp()) tcflush(0, TCIFLUSH);
  sigprocmask(SIG_SETMASK, &Saved, nullptr);
}
