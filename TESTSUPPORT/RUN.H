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
  std::string Err;     // standard error (or the terminal, with OnTerminal)
};

struct TRunOptions {
  std::vector<std::string> Args;                   // after the program's name
  std::map<std::string, std::string> Env;          // set on top of a small base
  std::vector<std::string> Unset;                  // removed from the base
  std::string Cwd;                                 // empty: unchanged
  bool StderrOnTerminal = false;                   // stderr on a pseudo-terminal
  bool StdoutOnTerminal = false;                   // stdout on the same terminal
};

TRunResult RunProgram(const std::string &Path, const TRunOptions &Options);

// A fresh folder below the build tree's scratch area, removed at exit.
std::string MakeScratchDir(const std::string &Tag);

void WriteFile(const std::string &Path, const std::string &Bytes);
std::string ReadFile(const std::string &Path);
bool FileExists(const std::string &Path);  // without following a last link

// Sets an environment variable, or removes it when Value is null.
void SetEnv(const char *Name, const char *Value);

#endif
