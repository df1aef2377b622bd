// Standard output and standard error as the system has them: whether each
// is a terminal, what it takes, and a raw write to it. The console and the
// standard output of the programs are built on it.
#ifndef PLATFORM_TERMINAL_H
#define PLATFORM_TERMINAL_H

#include <cstddef>
#include <string>

const int TERMINAL_OUT = 1;  // standard output
const int TERMINAL_ERR = 2;  // standard error

struct TTerminal {
  bool Tty = false;   // a terminal, which shows what is written as it comes
  bool Ansi = false;  // it takes ANSI/VT escape sequences
  bool Utf8 = false;  // texts are written to it in UTF-8
};

TTerminal DetectTerminal(int Which);

// Writes all of Data; what cannot be written is dropped (a reader that has
// gone), and the result is false. On a terminal Data is in UTF-8 when its
// Utf8 says so.
bool TerminalWrite(int Which, const char *Data, std::size_t Len);

// True when standard output and standard error are the same terminal.
bool SameTerminal();

// True when standard input is a terminal (a console on Windows): a question
// can be asked there.
bool InputIsTerminal();

// Reads one line typed at standard input, without its line end, in UTF-8 on
// Windows; false at its end or on a failure.
bool InputReadLine(std::string &Line);

#endif
