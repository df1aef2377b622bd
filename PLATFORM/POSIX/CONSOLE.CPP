// The console on standard error.
#include "PLATFORM/CONSOLE.H"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "PLATFORM/CODEPAGE.H"
#include "FORMAT.H"

namespace {

const int CONSOLE_FD = 2;

struct TConsole {
  bool Known = false;
  bool Ansi = false;    // cursor control through escape sequences
  bool Colour = false;  // colours through escape sequences
  bool Utf8 = false;    // code page 437 shown as UTF-8
  int Col = 1;          // cursor, plain mode only
  int Row = 1;
};

TConsole Con;

void Detect() {
  if (Con.Known) return;
  Con = TConsole();
  Con.Known = true;
  bool Tty = isatty(CONSOLE_FD) != 0;
  const char *Term = std::getenv("TERM");
  Con.Ansi = Tty && !(Term != nullptr && std::strcmp(Term, "dumb") == 0);
  const char *NoColour = std::getenv("NO_COLOR");
  Con.Colour = Con.Ansi && !(NoColour != nullptr && *NoColour != '\0');
  Con.Utf8 = Tty && LocaleIsUtf8();
}

void WriteAll(const char *Data, std::size_t Len) {
  while (Len > 0) {
    ssize_t Done = write(CONSOLE_FD, Data, Len);
    if (Done < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to show it: the console has gone
    }
    Data += Done;
    Len -= static_cast<std::size_t>(Done);
  }
}

void WriteAll(const std::string &S) { WriteAll(S.data(), S.size()); }

// Plain mode: the text as it goes out, with CR LF as a line end, and the
// cursor followed along.
void WritePlain(const char *Text, std::size_t Len) {
  std::string Out;
  Out.reserve(Len);
  for (std::size_t I = 0; I < Len; ++I) {
    char C = Text[I];
    if (C == '\r' && I + 1 < Len && Text[I + 1] == '\n') continue;
    Out.push_back(C);
    if (C == '\n') {
      ++Con.Row;
      Con.Col = 1;
    } else if (C == '\r') {
      Con.Col = 1;
    } else {
      ++Con.Col;
    }
  }
  WriteAll(Out);
}

void WriteText(const char *Text, std::size_t Len, bool Cp437) {
  Detect();
  if (!Con.Ansi) {
    if (Cp437 && Con.Utf8) {
      std::string Converted;
      Cp437ToUtf8(Text, Len, Converted);
      WritePlain(Converted.data(), Converted.size());
    } else {
      WritePlain(Text, Len);
    }
    return;
  }
  if (Cp437 && Con.Utf8) {
    std::string Converted;
    Cp437ToUtf8(Text, Len, Converted);
    WriteAll(Converted);
  } else {
    WriteAll(Text, Len);
  }
}

// DOS orders the eight colours blue-green-red, ANSI red-green-blue.
const int AnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

void ConsoleRedetect() { Con.Known = false; }

void clrscr() {
  Detect();
  if (Con.Ansi) {
    WriteAll("\x1b[2J\x1b[H", 7);
    return;
  }
  if (Con.Col != 1) WriteAll("\n", 1);
  Con.Col = 1;
  Con.Row = 1;
}

void textattr(int NewAttr) {
  Detect();
  if (!Con.Colour) return;
  if ((NewAttr & 0x7F) == 0x07) {
    // Light grey on black: the terminal's own colours.
    WriteAll("\x1b[0m", 4);
    return;
  }
  int Fore = AnsiOfDos[NewAttr & 7];
  int Back = AnsiOfDos[(NewAttr >> 4) & 7];
  char Seq[32];
  int Len = std::snprintf(Seq, sizeof Seq, "\x1b[0;%d;%dm", (NewAttr & 8) ? 90 + Fore : 30 + Fore,
                          40 + Back);
  WriteAll(Seq, static_cast<std::size_t>(Len));
}

void gotoxy(int X, int Y) {
  Detect();
  if (X < 1 || Y < 1) return;
  if (Con.Ansi) {
    char Seq[32];
    int Len = std::snprintf(Seq, sizeof Seq, "\x1b[%d;%dH", Y, X);
    WriteAll(Seq, static_cast<std::size_t>(Len));
    return;
  }
  std::string Out;
  if (Y > Con.Row) {
    Out.append(static_cast<std::size_t>(Y - Con.Row), '\n');
    Con.Row = Y;
    Con.Col = 1;
  }
  if (Y == Con.Row && X > Con.Col) {
    Out.append(static_cast<std::size_t>(X - Con.Col), ' ');
    Con.Col = X;
  }
  WriteAll(Out);
}

void clreol() {
  Detect();
  if (Con.Ansi) WriteAll("\x1b[K", 3);
}

void textmode(int) {
  // A terminal is always in 80-column colour text mode.
}

int cprintf(const char *Format, ...) {
  std::string Text;
  va_list Args;
  va_start(Args, Format);
  int Len = FormatText(Text, Format, Args);
  va_end(Args);
  if (Len >= 0) WriteText(Text.data(), Text.size(), true);
  return Len;
}

void ConsoleWriteHost(const char *Text) { WriteText(Text, std::strlen(Text), false); }
