#include "TOOLBOX/INTLIST/LISTTEXT.H"

#include <algorithm>
#include <cstring>

#include "TOOLBOX/INTLIST/CHARS.H"
#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/STREAM.H"

TListLoad TListText::Read(const std::string &Name) {
  // A list read while somebody rewrites it is read again, a few times.
  for (int Try = 0; Try < 3; ++Try) {
    if (!FileIsRegular(Name.c_str())) {
      long long Size, Changed;
      return FileStamp(Name.c_str(), Size, Changed) ? LIST_NOT_PLAIN : LIST_MISSING;
    }
    TStream *Stream = StreamOpen(Name.c_str(), "rb");
    if (Stream == nullptr) return LIST_UNREADABLE;
    TFileState Before, After;
    if (!StreamState(Stream, Before) || !Before.Regular || Before.Size < 0) {
      StreamClose(Stream);
      return Before.Regular ? LIST_UNREADABLE : LIST_NOT_PLAIN;
    }
    // What the list held when it was opened, and nothing more: a file that
    // grows while it is read is read again.
    std::string Text;
    Text.resize(static_cast<std::size_t>(Before.Size));
    std::size_t Got = 0;
    while (Got < Text.size()) {
      std::size_t N = StreamRead(&Text[Got], Text.size() - Got, Stream);
      if (N == 0) break;
      Got += N;
    }
    char Extra;
    bool More = StreamRead(&Extra, 1, Stream) == 1;
    bool Failed = StreamError(Stream);
    bool Same = StreamState(Stream, After) && SameFileState(Before, After) && Got == Text.size() && !More;
    StreamClose(Stream);
    if (Failed) return LIST_UNREADABLE;
    if (!Same) continue;
    SetBytes(std::move(Text));
    return LIST_READ;
  }
  return LIST_CHANGING;
}

bool TListText::Load(const std::string &Name) { return Read(Name) == LIST_READ; }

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
  std::string Key = Number;
  for (char &C : Key)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  auto It = TableByNumber.find(Key);
  return It == TableByNumber.end() ? std::string::npos : It->second;
}

void TListText::Split() {
  Lines.clear();
  Sections.clear();
  Tables.clear();
  TableByNumber.clear();
  // A byte 26 ends the text, as it ends a DOS text file.
  std::size_t Size = Bytes.find('\x1A');
  if (Size == std::string::npos) Size = Bytes.size();
  std::size_t At = 0;
  Lines.reserve(static_cast<std::size_t>(std::count(Bytes.begin(), Bytes.begin() + static_cast<long>(Size), '\n')) + 1);
  while (At < Size) {
    std::size_t Feed = Bytes.find('\n', At);
    std::size_t Next = (Feed == std::string::npos || Feed >= Size) ? Size : Feed + 1;
    std::size_t End = (Feed == std::string::npos || Feed >= Size) ? Size : Feed;
    while (End > At && Bytes[End - 1] == '\r') --End;
    Lines.push_back({At, End});
    At = Next;
  }

  for (std::size_t N = 0; N < Lines.size(); ++N) {
    // A separator line right after another one is that entry's title line,
    // as the scan of the index takes it: it opens no section of its own.
    bool TitleOfTheOneBefore = N > 0 && !Sections.empty() && !Sections.back().Preamble &&
                               Sections.back().FirstLine == N - 1;
    if (IsSeparator(N) && !TitleOfTheOneBefore) {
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
      // Most lines hold no table: looked for in the bytes as they stand.
      const char *From = Bytes.data() + Lines[N].Start, *To = Bytes.data() + Lines[N].End;
      const std::size_t MarkerLen = sizeof INTLIST_TABLE_MARKER - 1;
      bool Holds = false;
      for (const char *P = From; !Holds && (P = static_cast<const char *>(std::memchr(P, '(', static_cast<std::size_t>(To - P)))) != nullptr; ++P)
        Holds = static_cast<std::size_t>(To - P) >= MarkerLen && std::memcmp(P, INTLIST_TABLE_MARKER, MarkerLen) == 0;
      if (!Holds) continue;
      std::string L = Line(N);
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
        std::string Key = Number;
        for (char &C : Key)
          if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
        TableByNumber.emplace(Key, Tables.size());
        Tables.push_back(T);
      }
    }
  }
}

std::string ListTrouble(TListLoad Got, const std::string &What, const std::string &Host) {
  switch (Got) {
    case LIST_READ:
      break;
    case LIST_MISSING:
      return "no " + What + " " + Host;
    case LIST_NOT_PLAIN:
      return "the " + What + " " + Host + " is no regular file";
    case LIST_CHANGING:
      return "the " + What + " " + Host + " changed each time it was read; try again";
    case LIST_UNREADABLE:
      return "cannot read the " + What + " " + Host;
  }
  return std::string();
}
