// Standard output of the programs.
//
// Unbuffered when it is a terminal, fully buffered otherwise. Where the
// locale is UTF-8 the code page 437 texts are written in UTF-8, on a
// terminal, a pipe or a file alike; elsewhere as they are.
#ifndef PLATFORM_STDOUT_H
#define PLATFORM_STDOUT_H

#include <cstddef>

// Formatted output; the text is code page 437.
int OutPrintf(const char *Format, ...) __attribute__((format(printf, 1, 2)));

// A code page 437 text, without formatting.
void OutWriteText(const char *Text);
// The same, of Len bytes.
void OutWriteText(const char *Text, std::size_t Len);

// A host text, byte for byte.
void OutWriteHost(const char *Text);

// Writes out what standard output still holds.
void OutFlush();

// Writes out what standard output holds; true when some output could not
// be written (a full device, a reader that has gone).
bool OutLost();

// Ends a line as DOS does, CR LF, with the same bytes on every system: where
// the stream turns a line feed into CR LF itself (a Windows file or pipe in
// text mode), a line feed alone is given to it.
void OutEndDosLine();

// True when standard output is a terminal.
bool OutIsTerminal();

// Clears the rest of standard output's current row, when it is a terminal
// of its own (the console clears its own terminal): with an escape sequence,
// or with blanks on a dumb terminal. Anywhere else it does nothing.
void OutClearRow();

#endif
