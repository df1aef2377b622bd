// A pager for standard output: a program (less, more...) that shows what it
// reads on the terminal a screen at a time.
//
//   if (OutIsTerminal() && PagerStart("less -FRX")) ...
//   ... output as ever: standard output now feeds the pager ...
//   PagerEnd();  // waits for the pager
//
// Once a pager runs, a pager that ends early (the user quits it) makes the
// writes fail without ending the process: OutLost() is then true although
// nothing went wrong. The pager is waited for at the latest when the
// process ends normally (ProcessExit, a return from main), so that it keeps
// the terminal until the user is done with it.
#ifndef PLATFORM_PAGER_H
#define PLATFORM_PAGER_H

#include <string>

// Starts the pager Command with its standard input a pipe, and makes
// standard output that pipe. A command without the characters of the
// system's command interpreter (quotes, redirections, variables...) is run
// directly, its words split at blanks; any other through the interpreter.
// The break key then no longer ends this process (it is the pager's). False
// when no pager could be started (the program is not there): standard
// output is as it was.
bool PagerStart(const std::string &Command);

// True when a pager was started by PagerStart.
bool PagerStarted();

// Ends the pager's input and waits for it to end; its exit status is not
// this process's business. Nothing when no pager runs.
void PagerEnd();

#endif
