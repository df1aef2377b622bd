#include "FILTRE.H"

#include <cstring>

namespace {

char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

bool Continuation(const unsigned char *P, std::size_t Avail, std::size_t I, unsigned char Lo = 0x80,
                  unsigned char Hi = 0xBF) {
  return I < Avail && P[I] >= Lo && P[I] <= Hi;
}

// The length of the valid UTF-8 sequence at the start of the Avail bytes at
// P; 1 when they do not begin with one.
std::size_t Utf8Length(const unsigned char *P, std::size_t Avail) {
  unsigned char C = P[0];
  if (C >= 0xC2 && C <= 0xDF) return Continuation(P, Avail, 1) ? 2 : 1;
  if (C >= 0xE0 && C <= 0xEF) {
    unsigned char Lo = C == 0xE0 ? 0xA0 : 0x80, Hi = C == 0xED ? 0x9F : 0xBF;  // no overlong, no surrogate
    return Continuation(P, Avail, 1, Lo, Hi) && Continuation(P, Avail, 2) ? 3 : 1;
  }
  if (C >= 0xF0 && C <= 0xF4) {
    unsigned char Lo = C == 0xF0 ? 0x90 : 0x80, Hi = C == 0xF4 ? 0x8F : 0xBF;
    return Continuation(P, Avail, 1, Lo, Hi) && Continuation(P, Avail, 2) && Continuation(P, Avail, 3) ? 4 : 1;
  }
  return 1;
}

bool MatchPart(const char *Pattern, std::size_t PatternLen, const char *Name, std::size_t NameLen, bool Utf8) {
  std::size_t J = 0;
  for (std::size_t I = 0; I < PatternLen; ++I) {
    char C = Pattern[I];
    if (C == '*') return true;
    if (C == '?') {
      if (J < NameLen)
        J += Utf8 ? Utf8Length(reinterpret_cast<const unsigned char *>(Name) + J, NameLen - J) : 1;
      continue;
    }
    if (J >= NameLen) return false;
    // One character of the filter against one of the name: in UTF-8 a
    // sequence matches only the same sequence, and a stray byte only itself.
    std::size_t PatternChar = Utf8 ? Utf8Length(reinterpret_cast<const unsigned char *>(Pattern) + I, PatternLen - I) : 1;
    std::size_t NameChar = Utf8 ? Utf8Length(reinterpret_cast<const unsigned char *>(Name) + J, NameLen - J) : 1;
    if (PatternChar != NameChar) return false;
    if (PatternChar == 1 ? Lower(C) != Lower(Name[J]) : std::memcmp(Pattern + I, Name + J, PatternChar) != 0)
      return false;
    I += PatternChar - 1;
    J += NameChar;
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
  return Tail.substr(Start, End - Start);
}

std::size_t FiltreLength(const std::string &Filtre, bool Utf8) {
  if (!Utf8) return Filtre.size();
  std::size_t Count = 0;
  const unsigned char *P = reinterpret_cast<const unsigned char *>(Filtre.data());
  for (std::size_t I = 0; I < Filtre.size(); I += Utf8Length(P + I, Filtre.size() - I)) ++Count;
  return Count;
}

TFirstWord FirstWordKind(const std::string &Word) {
  if (Word == "--help" || Word == "-h" || Word == "/?") return WORD_HELP;
  if (Word == "--version") return WORD_VERSION;
  return WORD_FILTRE;
}

bool FiltreIsPlain(const std::string &Filtre) {
  if (Filtre.find_first_of("/\\") != std::string::npos) return false;
  return Filtre.find(':') == std::string::npos;
}

bool FiltreMatches(const std::string &Filtre, const char *Name, bool Utf8) {
  std::size_t FiltreDot = Filtre.rfind('.');
  std::size_t FiltreBase = FiltreDot == std::string::npos ? Filtre.size() : FiltreDot;
  const char *FiltreExt = FiltreDot == std::string::npos ? "" : Filtre.c_str() + FiltreDot + 1;
  std::size_t FiltreExtLen = FiltreDot == std::string::npos ? 0 : Filtre.size() - FiltreDot - 1;

  std::size_t NameLen = std::strlen(Name);
  const char *NameDot = std::strrchr(Name, '.');
  std::size_t NameBase = NameDot == nullptr ? NameLen : static_cast<std::size_t>(NameDot - Name);
  const char *NameExt = NameDot == nullptr ? "" : NameDot + 1;
  std::size_t NameExtLen = NameDot == nullptr ? 0 : NameLen - NameBase - 1;

  return MatchPart(Filtre.c_str(), FiltreBase, Name, NameBase, Utf8) &&
         MatchPart(FiltreExt, FiltreExtLen, NameExt, NameExtLen, Utf8);
}
