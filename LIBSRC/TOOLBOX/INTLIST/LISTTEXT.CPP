#include "TOOLBOX/INTLIST/LISTTEXT.H"

#include <algorithm>
#include <cstring>

#include "TOOLBOX/INTLIST/CHARS.H"
#include "PLATFORM/STREAM.H"

bool TListText::Load(const std::string &Name) {
  TStream *Stream = StreamOpen(Name.c_str(), "rb");
  if (Stream == nullptr) return false;
  std::string Text;
  char Block[65536];
  for (;;) {
    std::size_t Got = StreamRead(Block, sizeof Block, Stream);
    Text.append(Block, Got);
    if (Got < sizeof Block) break;
  }
  bool Failed = StreamError(Stream);
  StreamClose(Stream);
  if (Failed) return false;
  SetBytes(std::move(Text));
  return true;
}

void TListText::SetBytes(std::string Text) {
  Bytes = std::move(Text);
  Split();
}

std::string TListText::Line(std::size_t N) const {
  const TListLine &L = Lines[N];
  std::string S(Bytes, L.Start, L.End - L.Start);
  S.erase(std::remove(S.begin(), S.end(), '\r'), S.end());
  return S;
}

bool TListText::IsSeparator(std::size_t N) const {
  const TListLine &L = Lines[N];
  return L.End - L.Start >= INTLIST_SEPARATOR_LENGTH &&
         std::memcmp(Bytes.data() + L.Start, INTLIST_SEPARATOR, INTLIST_SEPARATOR_LENGTH) == 0;
}

std::size_t TListText::SectionAt(std::size_t Offset) const {
  std::size_t Lo = 0, Hi = Sections.size();
  // The last section whose first line starts at or before Offset.
  while (Lo < Hi) {
    std::size_t Mid = (Lo + Hi) / 2;
    if (Lines[Sections[Mid].FirstLine].Start <= Offset)
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  return Lo == 0 ? std::string::npos : Lo - 1;
}

namespace {

bool SameAnyCase(const std::string &A, const std::string &B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (Upper(A[I]) != Upper(B[I])) return false;
  return true;
}

// The numbers of every "(Table nnnnn)" in Line: a line may hold several
// ("(Table I0069) (Table I0070)").
std::vector<std::string> TableMarkers(const std::string &Line) {
  std::vector<std::string> Numbers;
  for (std::size_t At = Line.find(INTLIST_TABLE_MARKER); At != std::string::npos;
       At = Line.find(INTLIST_TABLE_MARKER, At + 1)) {
    std::size_t Start = At + sizeof INTLIST_TABLE_MARKER - 1, End = Line.find(')', Start);
    if (End == std::string::npos || End == Start || End - Start > 8) continue;
    std::string Number = Line.substr(Start, End - Start);
    bool Fits = true;
    for (char C : Number) Fits = Fits && ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z'));
    if (Fits) Numbers.push_back(Number);
  }
  return Numbers;
}

bool Blank(const std::string &Line) { return Line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::size_t TListText::FindTable(const std::string &Number) const {
  for (std::size_t I = 0; I < Tables.size(); ++I)
    if (SameAnyCase(Tables[I].Number, Number)) return I;
  return std::string::npos;
}

void TListText::Split() {
  Lines.clear();
  Sections.clear();
  Tables.clear();
  // A byte 26 ends the text, as it ends a DOS text file.
  std::size_t Size = Bytes.find('\x1A');
  if (Size == std::string::npos) Size = Bytes.size();
  std::size_t At = 0;
  while (At < Size) {
    std::size_t Feed = Bytes.find('\n', At);
    std::size_t Next = (Feed == std::string::npos || Feed >= Size) ? Size : Feed + 1;
    std::size_t End = (Feed == std::string::npos || Feed >= Size) ? Size : Feed;
    while (End > At && Bytes[End - 1] == '\r') --End;
    Lines.push_back({At, End});
    At = Next;
  }

  for (std::size_t N = 0; N < Lines.size(); ++N) {
    if (IsSeparator(N)) {
      if (!Sections.empty()) Sections.back().EndLine = N;
      TListSection S;
      S.FirstLine = N;
      std::string L = Line(N);
      S.Category = L.size() > SEPARATOR_CATEGORY ? L[SEPARATOR_CATEGORY] : '-';
      Sections.push_back(S);
    } else if (N == 0) {
      TListSection S;
      S.Preamble = true;
      Sections.push_back(S);
    }
  }
  if (!Sections.empty()) Sections.back().EndLine = Lines.size();

  for (std::size_t S = 0; S < Sections.size(); ++S) {
    const TListSection &Sec = Sections[S];
    for (std::size_t N = Sec.FirstLine + (Sec.Preamble ? 0 : 1); N < Sec.EndLine; ++N) {
      std::string L = Line(N);
      if (L.find(INTLIST_TABLE_MARKER) == std::string::npos) continue;
      for (const std::string &Number : TableMarkers(L)) {
        TListTable T;
        T.Number = Number;
        T.Section = S;
        T.FirstLine = N;
        if (N > Sec.FirstLine + 1) {
          std::string Before = Line(N - 1);
          if (!Before.empty() && Before.back() == ':') T.FirstLine = N - 1;
        }
        std::size_t E = N + 1;
        while (E < Sec.EndLine && !Blank(Line(E))) ++E;
        T.EndLine = E;
        Tables.push_back(T);
      }
    }
  }
}
