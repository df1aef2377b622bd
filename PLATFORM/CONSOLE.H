// The text console: the screen that the programs draw on.
//
// The console is standard error. On a terminal the calls become ANSI/VT
// sequences; anywhere else the texts go out plain and the cursor moves are
// imitated with blanks and line ends.
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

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

// Forgets what was learnt about standard error, so that the next call looks
// at it afresh (after standard error was redirected).
void ConsoleRedetect();

#endif
