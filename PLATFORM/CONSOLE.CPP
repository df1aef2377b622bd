// The console on standard error.
#include "PLATFORM/CONSOLE.H"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"
#include "PLATFORM/TERMINAL.H"
#include "PLATFORM/FORMAT.H"
#include "PLATFORM/ROW.H"

namespace {

struct TConsole {
  bool Known = false;
  bool Tty = false;     // a terminal, which shows what is written as it comes
  bool Ansi = false;    // cursor control through escape sequences
  bool Colour = false;  // colours through escape sequences
  bool Utf8 = false;    // the locale's texts are UTF-8
  TRow Row;             // plain mode only
};

TConsole Con;

void Detect() {
  if (Con.Known) return;
  Con = TConsole();
  Con.Known = true;
  TTerminal T = DetectTerminal(TERMINAL_ERR);
  Con.Tty = T.Tty;
  Con.Ansi = T.Ansi;
  const char *NoColour = ProcessGetEnv("NO_COLOR");
  Con.Colour = Con.Ansi && !(NoColour != nullptr && *NoColour != '\0');
  Con.Utf8 = T.Utf8;
}

void WriteAll(const char *Data, std::size_t Len) { TerminalWrite(TERMINAL_ERR, Data, Len); }

void WriteAll(const std::string &S) { WriteAll(S.data(), S.size()); }

// Plain mode: the cursor is followed along.
void WritePlain(const std::string &Out) {
  Con.Row.Advance(Out.data(), Out.size(), Con.Utf8);
  WriteAll(Out);
}

// A code page 437 text of the program: in the locale's characters, and in
// plain mode with the console's CR LF as a line end.
std::string ProgramText(const char *Text, std::size_t Len) {
  std::string Out;
  if (Con.Utf8) Cp437ToUtf8(Text, Len, Out);
  else Out.assign(Text, Len);
  if (!Con.Ansi) {
    std::size_t To = 0;
    for (std::size_t I = 0; I < Out.size(); ++I)
      if (!(Out[I] == '\r' && I + 1 < Out.size() && Out[I + 1] == '\n')) Out[To++] = Out[I];
    Out.resize(To);
  }
  return Out;
}

void Show(const std::string &Out) {
  if (Con.Ansi) WriteAll(Out);
  else WritePlain(Out);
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
  if (Con.Row.Col != 1) WriteAll("\n", 1);
  Con.Row = TRow();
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
  // Only forwards: rows down with line ends, then columns right with blanks.
  std::string Out;
  int Line = Con.Row.Line, Col = Con.Row.Col;
  if (Y > Line) {
    Out.append(static_cast<std::size_t>(Y - Line), '\n');
    Line = Y;
    Col = 1;
  }
  if (Y == Line && X > Col) Out.append(static_cast<std::size_t>(X - Col), ' ');
  WritePlain(Out);
}

void clreol() {
  Detect();
  if (Con.Ansi) WriteAll("\x1b[K", 3);
  else if (Con.Tty) WriteAll(Con.Row.Clear());  // a dumb terminal: blanks
  // The rows of standard output are on the screen too.
  OutClearRow();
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
  if (Len < 0) return Len;
  Detect();
  Show(ProgramText(Text.data(), Text.size()));
  return Len;
}

void ConsoleWriteHost(const char *Text) {
  Detect();
  Show(Text);
}

void ConsoleWriteName(const char *Text) {
  Detect();
  std::string Out(Text);
  if (!Con.Tty && !Con.Utf8) HostNameForPlainConsole(Out);
  Show(Out);
}

void ConsoleWriteHostLine(const char *Text, std::size_t Len) {
  Detect();
  std::string Out(Text, Len);
  Out += Con.Ansi ? "\r\n" : "\n";
  Show(Out);
}

bool ConsoleIsAnsiTerminal() {
  Detect();
  return Con.Ansi;
}

bool ConsoleIsTerminal() {
  Detect();
  return Con.Tty;
}
