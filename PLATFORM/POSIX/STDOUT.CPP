// Standard output through the C runtime's stream, so that a normal exit
// writes it out.
#include "PLATFORM/STDOUT.H"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "PLATFORM/CODEPAGE.H"
#include "FORMAT.H"

namespace {

struct TStdOut {
  bool Utf8 = false;
  TStdOut() {
    bool Tty = isatty(1) != 0;
    // Unbuffered on a terminal, so that it keeps its place among the console
    // texts; fully buffered anywhere else.
    static char Buffer[65536];
    if (Tty) std::setvbuf(stdout, nullptr, _IONBF, 0);
    else std::setvbuf(stdout, Buffer, _IOFBF, sizeof Buffer);
    Utf8 = Tty && LocaleIsUtf8();
  }
};

TStdOut &Out() {
  static TStdOut Instance;
  return Instance;
}

// Set up before main, ahead of any output.
const bool SetUp = (Out(), true);

void Emit(const char *Text, std::size_t Len, bool Cp437) {
  if (Cp437 && Out().Utf8) {
    std::string Converted;
    Cp437ToUtf8(Text, Len, Converted);
    std::fwrite(Converted.data(), 1, Converted.size(), stdout);
  } else {
    std::fwrite(Text, 1, Len, stdout);
  }
}

}  // namespace

int OutPrintf(const char *Format, ...) {
  (void)SetUp;
  std::string Text;
  va_list Args;
  va_start(Args, Format);
  int Len = FormatText(Text, Format, Args);
  va_end(Args);
  if (Len >= 0) Emit(Text.data(), Text.size(), true);
  return Len;
}

void OutWriteText(const char *Text) { Emit(Text, std::strlen(Text), true); }

void OutWriteHost(const char *Text) { Emit(Text, std::strlen(Text), false); }

void OutFlush() { std::fflush(stdout); }
