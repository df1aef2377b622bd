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

bool LocaleIsUtf8() {
  for (const char *Name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *Value = std::getenv(Name);
    if (Value != nullptr && *Value != '\0') return ContainsUtf8(Value);
  }
  return false;
}
