// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// The locale of a POSIX system, from its environment.
#include "PLATFORM/CODEPAGE.H"

#include <cstdlib>

namespace {

bool ContainsUtf8(const char *Value) {
  for (const char *P = Value; *P; ++P) {
    if ((P[0] | 0x20) == 'u' && (P[1] | 0x20) == 't' && (P[2] | 0x20) == 'f') {
      const char *Q = P + 3;
      if (*Q == '-') ++Q;
      if (*Q == '8') return true;
    }
  }
  return false;
}

}  // namespace

void HostNameForPlainConsole(std::string &) {}

bool LocaleIsUtf8() {
  for (const char *Name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *Value = std::getenv(Name);
    if (Value != nullptr && *Value != '\0') return ContainsUtf8(Value);
  }
  return false;
}
