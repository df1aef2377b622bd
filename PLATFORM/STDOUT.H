// Standard output of the programs.
//
// Unbuffered when it is a terminal, fully buffered otherwise. On a terminal
// whose locale is UTF-8 the code page 437 texts are shown in UTF-8.
#ifndef PLATFORM_STDOUT_H
#define PLATFORM_STDOUT_H

// Formatted output; the text is code page 437.
int OutPrintf(const char *Format, ...) __attribute__((format(printf, 1, 2)));

// A code page 437 text, without formatting.
void OutWriteText(const char *Text);

// A host text, byte for byte.
void OutWriteHost(const char *Text);

// Writes out what standard output still holds.
void OutFlush();

#endif
