#include "SHOW.H"

#include <cstdio>

namespace {

// The length of the printable character at P (Avail bytes), or 0 when the
// byte there must be escaped.
std::size_t Printable(const unsigned char *P, std::size_t Avail, bool Utf8) {
  unsigned char C = P[0];
  if (C >= 0x20 && C < 0x7F) return 1;
  if (C < 0x80 || !Utf8) return 0;
  auto Cont = [&](std::size_t I, unsigned char Lo = 0x80, unsigned char Hi = 0xBF) {
    return I < Avail && P[I] >= Lo && P[I] <= Hi;
  };
  if (C >= 0xC2 && C <= 0xDF) {
    if (!Cont(1)) return 0;
    return (C == 0xC2 && P[1] < 0xA0) ? 0 : 2;  // U+0080..U+009F: the C1 controls
  }
  if (C >= 0xE0 && C <= 0xEF) {
    unsigned char Lo = C == 0xE0 ? 0xA0 : 0x80, Hi = C == 0xED ? 0x9F : 0xBF;
    return Cont(1, Lo, Hi) && Cont(2) ? 3 : 0;
  }
  if (C >= 0xF0 && C <= 0xF4) {
    unsigned char Lo = C == 0xF0 ? 0x90 : 0x80, Hi = C == 0xF4 ? 0x8F : 0xBF;
    return Cont(1, Lo, Hi) && Cont(2) && Cont(3) ? 4 : 0;
  }
  return 0;
}

void Escaped(unsigned char C, std::string &Out) {
  switch (C) {
    case '\a': Out += "\\a"; return;
    case '\b': Out += "\\b"; return;
    case '\t': Out += "\\t"; return;
    case '\n': Out += "\\n"; return;
    case '\v': Out += "\\v"; return;
    case '\f': Out += "\\f"; return;
    case '\r': Out += "\\r"; return;
    default: break;
  }
  char Octal[8];
  std::snprintf(Octal, sizeof Octal, "\\%03o", static_cast<unsigned>(C));
  Out += Octal;
}

}  // namespace

std::string TerminalSafe(const std::string &Path, bool Utf8) {
  const unsigned char *P = reinterpret_cast<const unsigned char *>(Path.data());
  std::size_t Len = Path.size();
  bool Clean = true;
  for (std::size_t I = 0, N; I < Len && Clean; I += N)
    if ((N = Printable(P + I, Len - I, Utf8)) == 0) Clean = false;
  if (Clean) return Path;
  std::string Out;
  bool InQuotes = false, InDollar = false;
  for (std::size_t I = 0; I < Len;) {
    std::size_t N = Printable(P + I, Len - I, Utf8);
    if (N == 0) {
      if (InQuotes) Out += '\'';
      InQuotes = false;
      if (!InDollar) Out += "$'";
      InDollar = true;
      Escaped(P[I], Out);
      ++I;
      continue;
    }
    if (InDollar) Out += '\'';
    InDollar = false;
    if (P[I] == '\'') {  // a quote of the name stands outside the quotes
      if (InQuotes) Out += '\'';
      InQuotes = false;
      Out += "\\'";
      ++I;
      continue;
    }
    if (!InQuotes) Out += '\'';
    InQuotes = true;
    Out.append(Path, I, N);
    I += N;
  }
  if (InQuotes || InDollar) Out += '\'';
  return Out;
}

std::string SizeText(std::uint64_t Bytes) {
  char Text[64];
  if (Bytes < 1024) {
    std::snprintf(Text, sizeof Text, "%llu byte%s", static_cast<unsigned long long>(Bytes), Bytes == 1 ? "" : "s");
    return Text;
  }
  const char *Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double Value = static_cast<double>(Bytes) / 1024.0;
  int Unit = 0;
  while (Value >= 1024.0 && Unit < 5) {
    Value /= 1024.0;
    ++Unit;
  }
  std::snprintf(Text, sizeof Text, "%.1f %s", Value, Units[Unit]);
  return Text;
}
