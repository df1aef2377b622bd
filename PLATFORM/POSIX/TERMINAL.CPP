// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// Standard output and standard error: terminals and raw writes.
#include "PLATFORM/TERMINAL.H"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/SYSTABLE.H"

TTerminal DetectTerminal(int Which) {
  TTerminal T;
  T.Tty = SysIsatty(Which) != 0;
  const char *Term = std::getenv("TERM");
  T.Ansi = T.Tty && !(Term != nullptr && std::strcmp(Term, "dumb") == 0);
  T.Utf8 = LocaleIsUtf8();
  return T;
}

bool TerminalWrite(int Which, const char *Data, std::size_t Len) {
  while (Len > 0) {
    ssize_t Done = SysWrite(Which, Data, Len);
    if (Done < 0) {
      if (errno == EINTR) continue;
      return false;  // nowhere to show it: the reader has gone
    }
    Data += Done;
    Len -= static_cast<std::size_t>(Done);
  }
  return true;
}

bool InputIsTerminal() { return SysIsatty(0) != 0; }

bool InputReadLine(std::string &Line) {
  Line.clear();
  for (;;) {
    char C;
    ssize_t N = SysRead(0, &C, 1);
    if (N < 0 && errno == EINTR) return false;  // a break: no answer
    if (N <= 0) return !Line.empty();
    if (C == '\n') return true;
    Line.push_back(C);
  }
}

bool SameTerminal() {
  struct stat Out, Err;
  return SysIsatty(1) && SysIsatty(2) && SysFstat(1, &Out) == 0 && SysFstat(2, &Err) == 0 && Out.st_rdev == Err.st_rdev;
}
