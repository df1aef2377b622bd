// The options of a command line through the C library's getopt_long, which
// glibc and the MinGW-w64 runtime both have.
#include "PLATFORM/OPTIONS.H"

#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <new>

TOptionReader::TOptionReader(int ArgCount, char **ArgValues, const char *Short, const TLongOption *Long)
    : Argc(ArgCount), Argv(ArgValues) {
  std::size_t Count = 0;
  while (Long[Count].Name != nullptr) ++Count;
  option *Table = new option[Count + 1];
  for (std::size_t I = 0; I < Count; ++I)
    Table[I] = {Long[I].Name, !Long[I].HasValue ? no_argument : Long[I].OptionalValue ? optional_argument : required_argument, nullptr, Long[I].Code};
  Table[Count] = {nullptr, 0, nullptr, 0};
  LongTable = Table;
  std::size_t Len = std::strlen(Short);
  ShortSpec = new char[Len + 2];
  ShortSpec[0] = ':';  // a missing value is told apart from an unknown option
  std::memcpy(ShortSpec + 1, Short, Len + 1);
  opterr = 0;  // the messages are the caller's
  optind = 1;
}

TOptionReader::~TOptionReader() {
  delete[] static_cast<option *>(LongTable);
  delete[] ShortSpec;
}

int TOptionReader::Next() {
  int Previous = optind;
  int C = getopt_long(Argc, Argv, ShortSpec, static_cast<option *>(LongTable), nullptr);
  if (C == -1) return OPTIONS_END;
  int At = optind > Previous ? optind - 1 : Previous;
  CurrentWord = At < Argc ? Argv[At] : "";
  CurrentValue = optarg;
  Letter = 0;
  if (C == ':') return OPTION_MISSING_VALUE;
  if (C == '?') {
    Letter = optopt;
    return OPTION_UNKNOWN;
  }
  return C;
}

int TOptionReader::Operands() const { return optind; }
