// Test support: runs a program in a child process and collects what it
// wrote, and makes scratch folders.
#ifndef TESTSUPPORT_RUN_H
#define TESTSUPPORT_RUN_H

#include <map>
#include <string>
#include <vector>

struct TRunResult {
  int ExitCode = -1;   // -1 when the child did not exit normally
  int Signal = 0;
  std::string Out;     // standard output
  std::string Err;     // standard error (or the terminal, with StderrOnTerminal)
};

struct TRunOptions {
  std::vector<std::string> Args;                   // after the program's name
  std::map<std::string, std::string> Env;          // set on top of a small base
  std::vector<std::string> Unset;                  // removed from the base
  std::string Cwd;                                 // empty: unchanged
  bool StderrOnTerminal = false;                   // stderr on a pseudo-terminal
  bool StdoutOnTerminal = false;                   // stdout on it too (or alone, without stderr)
  bool StdoutNoReader = false;                     // stdout: a pipe whose reader has gone
  bool StderrNoReader = false;                     // stderr: the same
  bool DenyXattrReads = false;                     // the system refuses extended attribute reads (EPERM)
  long FileSizeLimit = -1;                         // bytes a file may grow to; -1: no limit
  std::string StdoutFile;                          // stdout to this file (POSIX: a device too)
  int Umask = -1;                                  // POSIX: the file mode creation mask; -1: unchanged
  int User = -1, Group = -1;                       // POSIX: run as this user and group; -1: unchanged
};

TRunResult RunProgram(const std::string &Path, const TRunOptions &Options);

#ifndef _WIN32
// Starts Path with its standard output on a pipe (OutFd, to read) and its
// standard error on /dev/null; gives the child's process id.
int StartProgram(const std::string &Path, const TRunOptions &Options, int &OutFd);

// A program started with one of its outputs on a full pipe, now waiting in
// its write to it.
struct TBlockedChild {
  int Pid = -1;          // the program
  int Reap = -1;         // the process that tells how it ended
  int ReadFd = -1;       // the pipe's reading end
  int Terminal = -1;     // the terminal's master side, with InBackground
  std::size_t Filled = 0;
};

// Starts Path with output Fd (1 or 2) on a full pipe and the other output on
// /dev/null, and waits until the program blocks writing to it. With
// InBackground the program runs as a background job of a terminal that is
// its standard input. False when it never blocked.
bool StartBlocked(const std::string &Path, const TRunOptions &Options, int Fd, bool InBackground,
                  TBlockedChild &Child);

// Drains the pipe and waits for the end: Out is what the program wrote to
// the pipe; ExitCode is 99 when the program was stopped instead of ending.
TRunResult FinishBlocked(TBlockedChild &Child);
#endif

// A fresh folder below the build tree's scratch area, removed at exit.
std::string MakeScratchDir(const std::string &Tag);

void WriteFile(const std::string &Path, const std::string &Bytes);
std::string ReadFile(const std::string &Path);
bool FileExists(const std::string &Path);  // without following a last link
bool MakeDir(const std::string &Path);
bool RemoveFile(const std::string &Path);
// Sets the time of the last change of the file Path to Seconds from now.
bool SetModifiedTime(const std::string &Path, long Seconds);

// Sets an environment variable, or removes it when Value is null.
void SetEnv(const char *Name, const char *Value);

#endif
