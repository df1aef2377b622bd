#include "TOOLBOX/INTLIST/INTLIST.H"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "COMMON/BASIC.H"

namespace {

// Copies the characters of Line from From to To - 1 into Field, stopping at
// the first '-' or at the end of the line.
void TakeNumber(const char *Line, std::size_t Len, std::size_t From, std::size_t To, char *Field) {
  std::size_t N = 0;
  for (std::size_t I = From; I < To && I < Len && Line[I] != '-'; ++I) Field[N++] = Line[I];
  Field[N] = '\0';
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// One piece of the list, as the scan reads it, without its line feed. False
// at the end of the list or on a failing read (StreamError tells which).
bool ReadPiece(TStream *Text, char *Line) {
  std::size_t Len = 0;
  if (StreamGets(Line, LINE_SIZE, Text, &Len) == nullptr) return false;
  if (Len > 0 && Line[Len - 1] == '\n') Line[Len - 1] = '\0';
  return true;
}

TListCheck EndOf(TStream *Stream) { return StreamError(Stream) ? LIST_READ_FAILED : LIST_DIFFERS; }

// The offset at which the line holding the byte At begins: the byte after
// the last line feed before At, or 0. -1 when the list cannot be read.
long LineStartOf(TStream *Raw, long At) {
  char Block[4096];
  long End = At;
  while (End > 0) {
    long From = End > static_cast<long>(sizeof Block) ? End - static_cast<long>(sizeof Block) : 0;
    std::size_t N = static_cast<std::size_t>(End - From);
    if (StreamSeek(Raw, From, 0) != 0 || StreamRead(Block, N, Raw) != N) return -1;
    for (std::size_t I = N; I > 0; --I)
      if (Block[I - 1] == '\n') return From + static_cast<long>(I);
    End = From;
  }
  return 0;
}

// The title line Title after the separator line Separator, ending at At,
// against Entry.
bool Gives(const char *Separator, const char *Title, long At, const TIntListIDX &Entry) {
  TIntListIDX Found;
  if (!TakeSeparatorLine(Separator, Found)) return false;
  TakeTitleLine(Title, Found);
  return At == Entry.Position && SameListFields(Found, Entry);
}

}  // namespace

bool IsSeparatorLine(const char *Line) {
  return Line[0] == '-' && std::strncmp(Line, INTLIST_SEPARATOR, INTLIST_SEPARATOR_LENGTH) == 0;
}

bool TakeSeparatorLine(const char *Line, TIntListIDX &Entry) {
  if (!IsSeparatorLine(Line)) return false;
  std::size_t Len = std::strlen(Line);
  char Category = Len > SEPARATOR_CATEGORY ? Line[SEPARATOR_CATEGORY] : '\0';
  if (Category == INTLIST_NO_ENTRY) return false;

  std::memset(&Entry, 0, sizeof Entry);
  Entry.Category = Category;

  // The interrupt number: blanks first, then the hex digits of its two
  // columns.
  const std::size_t IntEnd = SEPARATOR_INTNO + 2;
  std::size_t I = SEPARATOR_INTNO;
  while (I < IntEnd && I < Len && std::isspace(static_cast<unsigned char>(Line[I]))) ++I;
  unsigned Value = 0;
  for (; I < IntEnd && I < Len && HexDigit(Line[I]) >= 0; ++I)
    Value = Value * 16 + static_cast<unsigned>(HexDigit(Line[I]));
  Entry.IntNo = static_cast<byte>(Value);

  TakeNumber(Line, Len, SEPARATOR_AH, SEPARATOR_SECREG, Entry.FstNumber);
  std::size_t R = 0;
  for (std::size_t J = SEPARATOR_SECREG; J < SEPARATOR_SECVALUE && J < Len; ++J) Entry.SecReg[R++] = Line[J];
  Entry.SecReg[R] = '\0';
  TakeNumber(Line, Len, SEPARATOR_SECVALUE, SEPARATOR_END, Entry.SecNumber);
  return true;
}

void TakeTitleLine(const char *Line, TIntListIDX &Entry) {
  std::size_t Len = std::strlen(Line);
  Entry.Special[0] = '\0';
  Entry.Title[0] = '\0';
  if (Len <= TITLE_FLAGS) return;

  std::size_t From;
  if (Line[TITLE_FLAGS] == '-') {
    From = TITLE_FLAGS + 1;
  } else {
    const char *Blank = std::strchr(Line + TITLE_FLAGS, ' ');
    std::size_t B = Blank != nullptr ? static_cast<std::size_t>(Blank - Line) : Len;
    std::size_t N = std::min(B - TITLE_FLAGS, sizeof Entry.Special - 1);
    std::memcpy(Entry.Special, Line + TITLE_FLAGS, N);
    Entry.Special[N] = '\0';
    if (Blank == nullptr || B + 2 > Len) return;
    From = B + 2;
  }
  while (From < Len && Line[From] == ' ') ++From;

  // The record keeps the first 79 characters. Without a tab among them they
  // are taken as they stand.
  std::size_t N = std::min(Len - From, sizeof Entry.Title - 1);
  if (std::memchr(Line + From, '\t', N) == nullptr) {
    std::memcpy(Entry.Title, Line + From, N);
    Entry.Title[N] = '\0';
    return;
  }

  // Tabs become three blanks.
  char Work[500];
  std::size_t Rest = std::min(Len - From, sizeof Work - 1);
  std::memcpy(Work, Line + From, Rest);
  Work[Rest] = '\0';
  RemoveTABS(Work, 3, sizeof Work);
  N = strnlen(Work, sizeof Entry.Title - 1);
  std::memcpy(Entry.Title, Work, N);
  Entry.Title[N] = '\0';
}

bool SameListFields(const TIntListIDX &A, const TIntListIDX &B) {
  return A.IntNo == B.IntNo && A.Category == B.Category && std::strcmp(A.FstNumber, B.FstNumber) == 0 &&
         std::strcmp(A.SecNumber, B.SecNumber) == 0 && std::strcmp(A.SecReg, B.SecReg) == 0 &&
         std::strcmp(A.Special, B.Special) == 0 && std::strcmp(A.Title, B.Title) == 0;
}

TListCheck CheckListEntry(TStream *Text, TStream *Raw, const TIntListIDX &Entry, char *Separator,
                          long &TitleStart) {
  long Position = Entry.Position;
  if (Position <= 0) return LIST_DIFFERS;
  // The pieces of the list start again at every line start: read them from
  // the start of the line before the one that holds the title's last byte.
  long Title = LineStartOf(Raw, Position - 1);
  long From = Title > 0 ? LineStartOf(Raw, Title - 1) : 0;
  if (Title < 0 || From < 0) return StreamError(Raw) ? LIST_READ_FAILED : LIST_DIFFERS;
  if (StreamSeek(Text, From, 0) != 0) return LIST_READ_FAILED;
  char Lines[2][LINE_SIZE];
  int Current = 0;
  bool Before = false;  // Lines[1 - Current] holds the piece before
  for (;;) {
    long Start = StreamTell(Text);
    if (!ReadPiece(Text, Lines[Current])) return EndOf(Text);
    long At = StreamTell(Text);
    if (Start < 0 || At < 0) return LIST_READ_FAILED;
    if (At > Position) return LIST_DIFFERS;
    if (At == Position) {
      if (!Before || !Gives(Lines[1 - Current], Lines[Current], At, Entry)) return LIST_DIFFERS;
      std::memcpy(Separator, Lines[1 - Current], LINE_SIZE);
      TitleStart = Start;
      return LIST_MATCHES;
    }
    Before = true;
    Current = 1 - Current;
  }
}

TListCheck TListWalk::Check(const TIntListIDX &Entry, char *Separator, long &TitleStart) {
  if (Entry.Position <= Last) return LIST_DIFFERS;
  char Title[LINE_SIZE];
  while (!Ended) {
    // Only a piece that begins with '-' can open an entry.
    StreamSkipLines(Text, LINE_SIZE, '-');
    if (!ReadPiece(Text, Separator)) break;
    TIntListIDX Found;
    if (!TakeSeparatorLine(Separator, Found)) continue;
    long Start = StreamTell(Text);
    if (!ReadPiece(Text, Title)) break;
    long At = StreamTell(Text);
    if (Start < 0 || At < 0) return LIST_READ_FAILED;
    if (At < Entry.Position) continue;
    Last = At;
    TitleStart = Start;
    return Gives(Separator, Title, At, Entry) ? LIST_MATCHES : LIST_DIFFERS;
  }
  Ended = true;
  return EndOf(Text);
}
