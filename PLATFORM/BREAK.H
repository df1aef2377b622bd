// The user break (Ctrl-C at the terminal).
#ifndef PLATFORM_BREAK_H
#define PLATFORM_BREAK_H

// Installs the program's own handler and keeps the one it replaces.
void BreakInstall();

// Puts the previous handler back.
void BreakRestore();

// True once the user asked for a break.
bool BreakPending();

// Empties the keyboard buffer: what was typed at the terminal and not read
// yet is dropped, when the program runs in the terminal's foreground.
void BreakFlushKeyboard();

#endif
