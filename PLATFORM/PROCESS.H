// Process services: environment, own path, clock, random numbers, exits.
#ifndef PLATFORM_PROCESS_H
#define PLATFORM_PROCESS_H

#include <cstddef>

// Opens each of the standard input, output and error that is closed on the
// null device, so that no file the program opens later takes its place (and
// receives what is meant for the console). Called first thing in main,
// before any file is opened; a program that cannot do it ends at once with
// exit code 1.
void ProcessOpenStandardFiles();

// The value of an environment variable, or null.
const char *ProcessGetEnv(const char *Name);

// The program's own path as a full path, from the system; Argv0 when the
// system cannot tell.
const char *ProcessOwnPath(const char *Argv0);

// Waits Milliseconds (a signal may end the wait sooner).
void ProcessSleep(int Milliseconds);

// Clock ticks (18.2 a second) since the program started.
long ProcessClockTicks();

// The next value (0 to 32767) of a generator that draws the same sequence in
// every run.
int ProcessRandom();

// The current directory; false (Buffer untouched) when it does not fit.
bool ProcessCurrentDir(char *Buffer, std::size_t Size);

// Normal exit: open streams are written out and closed.
[[noreturn]] void ProcessExit(int Code);

// Immediate exit: no exit handler runs, no file buffer is written out.
[[noreturn]] void ProcessImmediateExit(int Code);

// Output that cannot be written (a reader that has gone, a file-size limit)
// makes the write fail instead of ending the process.
void ProcessIgnoreOutputSignals();

// The name of this platform, as shown to the user.
const char *ProcessPlatformName();

#endif
