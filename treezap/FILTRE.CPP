#include "FILTRE.H"

#include <cstring>

namespace {

char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

bool MatchPart(const char *Pattern, std::size_t PatternLen, const char *Name, std::size_t NameLen) {
  std::size_t J = 0;
  for (std::size_t I = 0; I < PatternLen; ++I) {
    char C = Pattern[I];
    if (C == '*') return true;
    if (C == '?') {
      if (J < NameLen) ++J;
      continue;
    }
    if (J >= NameLen || Lower(C) != Lower(Name[J])) return false;
    ++J;
  }
  return J == NameLen;
}

}  // namespace

std::string FirstArgument(int Argc, const char *const *Argv) {
  std::string Tail;
  for (int I = 1; I < Argc; ++I) {
    if (I > 1) Tail.push_back(' ');
    Tail += Argv[I];
  }
  std::size_t Start = 0;
  while (Start < Tail.size() && static_cast<unsigned char>(Tail[Start]) <= 0x20) ++Start;
  std::size_t End = Start;
  while (End < Tail.size() && static_cast<unsigned char>(Tail[End]) > 0x20) ++End;
  return Tail.substr(Start, std::min(End - Start, FILTRE_MAX));
}

bool FiltreIsPlain(const std::string &Filtre) {
  if (Filtre.find_first_of("/\\") != std::string::npos) return false;
  return Filtre.find(':') == std::string::npos;
}

bool FiltreMatches(const std::string &Filtre, const char *Name) {
  std::size_t FiltreDot = Filtre.rfind('.');
  std::size_t FiltreBase = FiltreDot == std::string::npos ? Filtre.size() : FiltreDot;
  const char *FiltreExt = FiltreDot == std::string::npos ? "" : Filtre.c_str() + FiltreDot + 1;
  std::size_t FiltreExtLen = FiltreDot == std::string::npos ? 0 : Filtre.size() - FiltreDot - 1;

  std::size_t NameLen = std::strlen(Name);
  const char *NameDot = std::strrchr(Name, '.');
  std::size_t NameBase = NameDot == nullptr ? NameLen : static_cast<std::size_t>(NameDot - Name);
  const char *NameExt = NameDot == nullptr ? "" : NameDot + 1;
  std::size_t NameExtLen = NameDot == nullptr ? 0 : NameLen - NameBase - 1;

  return MatchPart(Filtre.c_str(), FiltreBase, Name, NameBase) &&
         MatchPart(FiltreExt, FiltreExtLen, NameExt, NameExtLen);
}
