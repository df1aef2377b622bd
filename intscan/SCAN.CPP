#include "SCAN.H"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "COMMON/BASIC.H"
#include "COMMON/ERROR.H"

namespace {

const char SEPARATOR[] = "--------";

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

}  // namespace

bool TakeSeparatorLine(const char *Line, TIntListIDX &Entry) {
  if (Line[0] != '-' || std::strncmp(Line, SEPARATOR, 8) != 0) return false;
  std::size_t Len = std::strlen(Line);
  char Category = Len > 8 ? Line[8] : '\0';
  if (Category == '!') return false;

  std::memset(&Entry, 0, sizeof Entry);
  Entry.Category = Category;

  // The interrupt number: blanks first, then the hex digits of 10-11.
  std::size_t I = 10;
  while (I < 12 && I < Len && std::isspace(static_cast<unsigned char>(Line[I]))) ++I;
  unsigned Value = 0;
  for (; I < 12 && I < Len && HexDigit(Line[I]) >= 0; ++I) Value = Value * 16 + static_cast<unsigned>(HexDigit(Line[I]));
  Entry.IntNo = static_cast<byte>(Value);

  TakeNumber(Line, Len, 12, 16, Entry.FstNumber);
  std::size_t R = 0;
  for (std::size_t J = 16; J < 18 && J < Len; ++J) Entry.SecReg[R++] = Line[J];
  Entry.SecReg[R] = '\0';
  TakeNumber(Line, Len, 18, 22, Entry.SecNumber);
  return true;
}

void TakeTitleLine(const char *Line, TIntListIDX &Entry) {
  std::size_t Len = std::strlen(Line);
  Entry.Special[0] = '\0';
  Entry.Title[0] = '\0';
  if (Len <= 7) return;

  std::size_t From;
  if (Line[7] == '-') {
    From = 8;
  } else {
    const char *Blank = std::strchr(Line + 7, ' ');
    std::size_t B = Blank != nullptr ? static_cast<std::size_t>(Blank - Line) : Len;
    std::size_t N = B - 7 < sizeof Entry.Special - 1 ? B - 7 : sizeof Entry.Special - 1;
    std::memcpy(Entry.Special, Line + 7, N);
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

void ScanList(TDisk &File, TDisk &FileIDX, int32 &NEntries, PShowRow ShowRow) {
  char Buffer[LINE_SIZE];
  char Buffer2[LINE_SIZE];
  TIntListIDX Entry;
  byte Record[INTLIST_IDX_SIZE];
  while (Error == 0) {
    // Only a line that begins with '-' can open an entry: the others are
    // passed over without being read into the buffer.
    File.SkipLines('-', LINE_SIZE);
    File.ReadLn(Buffer, LINE_SIZE);
    if (Error != 0) return;
    if (!TakeSeparatorLine(Buffer, Entry)) continue;
    File.ReadLn(Buffer, LINE_SIZE);
    if (Error != 0) return;
    TakeTitleLine(Buffer, Entry);
    Entry.Position = File.Position();
    BuildIntListIDXDescription(Entry, Buffer);
    // Description, " - " and title, cut after 79 characters to keep the row.
    // The pieces are copied whole, in blocks of a fixed size that both
    // buffers hold (a description is at most 31 characters), then cut.
    const std::size_t ROW_MAX = 79;
    static_assert(32 + 3 + sizeof Entry.Title <= sizeof Buffer2, "the row's pieces fit its buffer");
    std::size_t Row = strnlen(Buffer, 31);
    std::memcpy(Buffer2, Buffer, 32);
    std::memcpy(Buffer2 + Row, " - ", 3);
    Row += 3;
    std::memcpy(Buffer2 + Row, Entry.Title, sizeof Entry.Title);
    Row = std::min(Row + strnlen(Entry.Title, sizeof Entry.Title - 1), ROW_MAX);
    Buffer2[Row++] = '\r';
    Buffer2[Row] = '\0';
    ShowRow(Buffer2);
    IntListIDXToBytes(Entry, Record);
    FileIDX.Write(Record, INTLIST_IDX_SIZE);
    if (Error == 0) ++NEntries;
  }
}
