// The program's command-line arguments, in the form the system's file names
// take inside the programs.
#ifndef PLATFORM_ARGS_H
#define PLATFORM_ARGS_H

#include <string>
#include <vector>

// The arguments after the program's name. POSIX: Argv as it came, bytes
// like the names. Windows: the command line taken again in UTF-16 and
// converted to UTF-8 as names are, whatever the console's code page.
std::vector<std::string> ArgsGet(int Argc, const char *const *Argv);

// True when a name's characters are UTF-8 sequences: on Windows always (the
// names are converted), elsewhere where the locale is UTF-8.
bool ArgsNamesAreUtf8();

#endif
