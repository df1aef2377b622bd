// Standard output: a terminal gets each text at once; anywhere else it goes
// through the C runtime's stream, fully buffered, so that a normal exit
// writes it out.
#include "PLATFORM/STDOUT.H"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/FORMAT.H"
#include "PLATFORM/ROW.H"
#include "PLATFORM/TERMINAL.H"

namespace {

struct TStdOut {
  TTerminal T;
  bool SameAsConsole = false;  // the very terminal the console is on
  TRow Row;                    // on a terminal
  bool Lost = false;           // some output could not be written
  TStdOut() {
    T = DetectTerminal(TERMINAL_OUT);
    // A terminal gets each text at once, so that it keeps its place among
    // the console texts; anywhere else the stream is fully buffered.
    static char Buffer[65536];
    if (!T.Tty) std::setvbuf(stdout, Buffer, _IOFBF, sizeof Buffer);
    SameAsConsole = T.Tty && SameTerminal();
  }
};

TStdOut &Out() {
  static TStdOut Instance;
  return Instance;
}

// Set up before main, ahead of any output.
const bool SetUp = (Out(), true);

void Write(const char *Text, std::size_t Len) {
  if (Out().T.Tty) {
    if (!TerminalWrite(TERMINAL_OUT, Text, Len)) Out().Lost = true;
    return;
  }
#ifdef __GLIBC__
  fwrite_unlocked(Text, 1, Len, stdout);  // one thread: the stream's lock is not needed
#else
  std::fwrite(Text, 1, Len, stdout);
#endif
}

void Put(const char *Text, std::size_t Len) {
  TStdOut &O = Out();
  if (O.T.Tty) O.Row.Advance(Text, Len, O.T.Utf8);
  Write(Text, Len);
}

bool AllAscii(const char *Text, std::size_t Len) {
  std::size_t I = 0;
  for (; I + 8 <= Len; I += 8) {  // eight bytes at a time
    std::uint64_t Word;
    std::memcpy(&Word, Text + I, 8);
    if (Word & 0x8080808080808080ULL) return false;
  }
  for (; I < Len; ++I)
    if (static_cast<unsigned char>(Text[I]) >= 0x80) return false;
  return true;
}

void Emit(const char *Text, std::size_t Len, bool Cp437) {
  if (Cp437 && Out().T.Utf8 && !AllAscii(Text, Len)) {
    static std::string Converted;  // its room is kept from one text to the next
    Converted.clear();
    Cp437ToUtf8(Text, Len, Converted);
    Put(Converted.data(), Converted.size());
  } else {
    Put(Text, Len);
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

void OutWriteText(const char *Text, std::size_t Len) { Emit(Text, Len, true); }

void OutWriteHost(const char *Text) { Emit(Text, std::strlen(Text), false); }

void OutFlush() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) Out().Lost = true;
}

bool OutLost() {
  OutFlush();
  return Out().Lost;
}

void OutEndDosLine() {
#ifdef _WIN32
  if (!Out().T.Tty) {
    Emit("\n", 1, false);
    return;
  }
#endif
  Emit("\r\n", 2, false);
}

bool OutIsTerminal() { return Out().T.Tty; }

void OutClearRow() {
  TStdOut &O = Out();
  if (!O.T.Tty || (O.SameAsConsole && ConsoleIsAnsiTerminal())) return;
  if (O.T.Ansi) {
    Write("\x1b[K", 3);
    return;
  }
  std::string Blanks = O.Row.Clear();
  Write(Blanks.data(), Blanks.size());
}
