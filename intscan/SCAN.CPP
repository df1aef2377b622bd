#include "SCAN.H"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "COMMON/BASIC.H"
#include "COMMON/ERROR.H"

bool ScanList(TDisk &File, TDisk &FileIDX, int32 &NEntries, PShowRow ShowRow, long long Limit) {
  char Buffer[LINE_SIZE];
  char Buffer2[LINE_SIZE];
  TIntListIDX Entry;
  byte Record[INTLIST_IDX_SIZE];
  while (Error == 0) {
    // Only a line that begins with '-' can open an entry: the others are
    // passed over without being read into the buffer.
    File.SkipLines('-', LINE_SIZE);
    File.ReadLn(Buffer, LINE_SIZE);
    if (Error != 0) return true;
    if (!TakeSeparatorLine(Buffer, Entry)) continue;
    File.ReadLn(Buffer, LINE_SIZE);
    if (Error != 0) return true;
    TakeTitleLine(Buffer, Entry);
    Entry.Position = File.Position();
    if (Limit >= 0 && Entry.Position > Limit) return false;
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
  return true;
}
