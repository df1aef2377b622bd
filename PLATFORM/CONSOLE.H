// The text console: the screen that the programs draw on.
//
// The console is standard error. On a terminal the calls become ANSI/VT
// sequences; anywhere else (and on a dumb terminal) the texts go out plain
// and the cursor moves are imitated with blanks and line ends. The texts are
// shown in the locale's characters: code page 437 becomes UTF-8 where the
// locale is UTF-8, on a terminal or not.
//
// The screen of DOS is split here: what goes through standard output shows
// on its own terminal, so clreol() clears the row there too.
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

#include <cstddef>

void clrscr();
void textattr(int NewAttr);
void gotoxy(int X, int Y);
void clreol();
void textmode(int NewMode);

// Formatted output straight to the screen at the cursor. The text is code
// page 437; "\n" moves one row down and "\r" back to column 1.
int cprintf(const char *Format, ...) __attribute__((format(printf, 1, 2)));

// Writes a host text (a file name, an environment value) at the cursor,
// byte for byte, without any code page conversion.
void ConsoleWriteHost(const char *Text);

// Writes a file's path at the cursor: byte for byte on a terminal and
// where the texts are UTF-8; elsewhere as HostNameForPlainConsole makes it
// (PLATFORM/CODEPAGE.H).
void ConsoleWriteName(const char *Text);

// The Len bytes of a host text, byte for byte, then the console's line end,
// in one write.
void ConsoleWriteHostLine(const char *Text, std::size_t Len);

// True when the console is a terminal that takes escape sequences.
bool ConsoleIsAnsiTerminal();

// True when the console is a terminal, one that takes escape sequences or
// a dumb one: what is written there is shown, not stored.
bool ConsoleIsTerminal();

// Forgets what was learnt about standard error, so that the next call looks
// at it afresh (after standard error was redirected).
void ConsoleRedetect();

#endif
