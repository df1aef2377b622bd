// The command line of a Windows program: the narrow Argv of the C runtime
// holds the ANSI code page, in which a name's characters may be lost; the
// UTF-16 command line holds them all.
#include "PLATFORM/ARGS.H"

#include <windows.h>
#include <shellapi.h>

#include "WIDE.H"

std::vector<std::string> ArgsGet(int Argc, const char *const *Argv) {
  std::vector<std::string> Args;
  int Count = 0;
  wchar_t **Wide = CommandLineToArgvW(GetCommandLineW(), &Count);
  if (Wide == nullptr) {  // out of memory: the C runtime's split
    for (int I = 1; I < Argc; ++I) Args.push_back(Argv[I]);
    return Args;
  }
  for (int I = 1; I < Count; ++I) Args.push_back(Narrow(Wide[I]));
  LocalFree(Wide);
  return Args;
}

bool ArgsNamesAreUtf8() { return true; }
