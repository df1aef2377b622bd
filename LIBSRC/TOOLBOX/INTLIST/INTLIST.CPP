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
  // Stops at the first byte that differs: a line's end among them too.
  for (std::size_t I = 0; I < INTLIST_SEPARATOR_LENGTH; ++I)
    if (Line[I] != INTLIST_SEPARATOR[I]) return false;
  return true;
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

TListCheck CheckListEntry(TStream *Text, const TIntListIDX &Entry, char *Separator, long &TitleStart) {
  long Position = Entry.Position;
  if (Position <= 0) return LIST_DIFFERS;
  // The pieces of the list start again at every line start. Read from a
  // little before the entry: the rest of the line begun there is passed
  // over, and the pieces after it are the scan's. When the separator line
  // does not lie among them, look further back.
  for (long Back = 512;; Back *= 8) {
    long From = Position > Back ? Position - Back : 0;
    if (StreamSeek(Text, From, 0) != 0) return LIST_READ_FAILED;
    bool Aligned = From == 0;
    bool Before = false;  // Lines[1 - Current] holds the piece before
    char Lines[2][LINE_SIZE];
    int Current = 0;
    for (;;) {
      long Start = StreamTell(Text);
      std::size_t Len = 0;
      if (StreamGets(Lines[Current], LINE_SIZE, Text, &Len) == nullptr) return EndOf(Text);
      bool LineEnd = Len > 0 && Lines[Current][Len - 1] == '\n';
      if (LineEnd) Lines[Current][Len - 1] = '\0';
      long At = StreamTell(Text);
      if (Start < 0 || At < 0) return LIST_READ_FAILED;
      if (!Aligned) {
        if (At >= Position) break;  // the title line begins before From
        Aligned = LineEnd;
        continue;
      }
      if (At > Position) return LIST_DIFFERS;
      if (At == Position) {
        if (!Before) break;  // so may the separator line
        if (!Gives(Lines[1 - Current], Lines[Current], At, Entry)) return LIST_DIFFERS;
        std::memcpy(Separator, Lines[1 - Current], LINE_SIZE);
        TitleStart = Start;
        return LIST_MATCHES;
      }
      Before = true;
      Current = 1 - Current;
    }
    if (From == 0) return LIST_DIFFERS;
  }
}

TListCheck TListWalk::Finish() {
  char Separator[LINE_SIZE], Title[LINE_SIZE];
  while (!Ended) {
    StreamSkipLines(Text, LINE_SIZE, '-');
    if (!ReadPiece(Text, Separator)) break;
    if (!IsSeparatorLine(Separator) || Separator[SEPARATOR_CATEGORY] == INTLIST_NO_ENTRY) continue;
    // An entry needs its title line: a separator line at the very end
    // opens none.
    if (ReadPiece(Text, Title)) return LIST_DIFFERS;
    break;
  }
  Ended = true;
  return StreamError(Text) ? LIST_READ_FAILED : LIST_MATCHES;
}

TListCheck TListWalk::Check(const TIntListIDX &Entry, char *Separator, long &TitleStart) {
  if (Entry.Position <= Last) return LIST_DIFFERS;
  char Title[LINE_SIZE];
  while (!Ended) {
    // Only a piece that begins with '-' can open an entry.
    StreamSkipLines(Text, LINE_SIZE, '-');
    if (!ReadPiece(Text, Separator)) break;
    // What TakeSeparatorLine would refuse, told cheaply: the line is NUL
    // terminated, so a line of 8 characters has no '!' at 8.
    if (!IsSeparatorLine(Separator) || Separator[SEPARATOR_CATEGORY] == INTLIST_NO_ENTRY) continue;
    long Start = StreamTell(Text);
    if (!ReadPiece(Text, Title)) break;
    long At = StreamTell(Text);
    if (Start < 0 || At < 0) return LIST_READ_FAILED;
    if (At < Entry.Position) {
      if (Strict) return LIST_DIFFERS;
      continue;
    }
    Last = At;
    TitleStart = Start;
    return Gives(Separator, Title, At, Entry) ? LIST_MATCHES : LIST_DIFFERS;
  }
  Ended = true;
  return EndOf(Text);
}
