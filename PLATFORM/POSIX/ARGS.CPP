#include "PLATFORM/ARGS.H"

#include "PLATFORM/CODEPAGE.H"

std::vector<std::string> ArgsGet(int Argc, const char *const *Argv) {
  std::vector<std::string> Args;
  for (int I = 1; I < Argc; ++I) Args.push_back(Argv[I]);
  return Args;
}

bool ArgsNamesAreUtf8() { return LocaleIsUtf8(); }
