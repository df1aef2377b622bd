// A small terminal for the tests: what a person would see after the bytes
// a program wrote to an 80-column terminal.
#ifndef TESTSUPPORT_SCREEN_H
#define TESTSUPPORT_SCREEN_H

#include <string>
#include <vector>

// The rows of the screen, their trailing blanks removed. A line feed starts
// the next row at column 1 (the terminal's own CR LF), a UTF-8 sequence
// takes one cell, and the ANSI sequences the programs use are obeyed (cursor
// position, clear to the end of the row, clear screen; colours are dropped).
std::vector<std::string> ScreenOf(const std::string &Bytes);

#endif
