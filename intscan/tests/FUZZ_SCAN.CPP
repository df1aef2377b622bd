// libFuzzer target: arbitrary bytes as the interrupt list, through the real
// scan, record and description code; and every record of the fresh index
// back through the reader's verification, by its own place and by a walk
// through the list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "COMMON/ERROR.H"
#include "SCAN.H"
#include "TOOLBOX/INTLIST/INTLIST.H"

namespace {

std::string Dir, ListName, IndexName;

void RemoveFiles() {
  unlink(ListName.c_str());
  unlink(IndexName.c_str());
  rmdir(Dir.c_str());
}

bool HasNul(const char *Field, std::size_t Size) { return std::memchr(Field, '\0', Size) != nullptr; }

// A row is at most 79 characters and its "\r".
void CheckRow(const char *Row) {
  std::size_t Len = std::strlen(Row);
  if (Len < 2 || Len > 80 || Row[Len - 1] != '\r') std::abort();
}

// The records the scan must give, read the plain way: every line through
// ReadLn, none passed over.
std::string PlainScan() {
  std::string Records;
  TDisk File(&ListName[0], DISK_READ | DISK_TEXT);
  char Buffer[LINE_SIZE];
  TIntListIDX Entry;
  byte Record[INTLIST_IDX_SIZE];
  while (Error == 0) {
    File.ReadLn(Buffer, LINE_SIZE);
    if (Error != 0 || !TakeSeparatorLine(Buffer, Entry)) continue;
    File.ReadLn(Buffer, LINE_SIZE);
    if (Error != 0) break;
    TakeTitleLine(Buffer, Entry);
    Entry.Position = File.Position();
    IntListIDXToBytes(Entry, Record);
    Records.append(reinterpret_cast<const char *>(Record), sizeof Record);
  }
  if (Error != ERR_DISK_EOF) std::abort();
  Error = 0;
  return Records;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char Made[] = "/tmp/fuzz_scan-XXXXXX";
  if (mkdtemp(Made) == nullptr) std::abort();
  Dir = Made;
  ListName = Dir + "/LIST.LST";
  IndexName = Dir + "/INDEX.IDX";
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  FILE *F = std::fopen(ListName.c_str(), "wb");
  std::fwrite(Data, 1, Size, F);
  std::fclose(F);

  InitError();
  TDisk *File = new TDisk(&ListName[0], DISK_READ | DISK_TEXT);
  TDisk *FileIDX = new TDisk(&IndexName[0], DISK_WRITE);
  if (Error != 0) std::abort();
  byte Zero[4] = {0, 0, 0, 0};
  FileIDX->Write(Zero, 4);
  int32 Count = 0;
  ScanList(*File, *FileIDX, Count, CheckRow);
  if (Error != ERR_DISK_EOF) std::abort();  // only the end of the list ends a scan here
  Error = 0;
  delete FileIDX;
  delete File;
  if (Error != 0) std::abort();

  FILE *I = std::fopen(IndexName.c_str(), "rb");
  byte Bytes[INTLIST_IDX_SIZE];
  std::fseek(I, 4, SEEK_SET);
  int32 Seen = 0;
  while (std::fread(Bytes, 1, sizeof Bytes, I) == sizeof Bytes) {
    TIntListIDX E;
    IntListIDXFromBytes(Bytes, E);
    if (!HasNul(E.FstNumber, sizeof E.FstNumber) || !HasNul(E.SecNumber, sizeof E.SecNumber) ||
        !HasNul(E.SecReg, sizeof E.SecReg) || !HasNul(E.Special, sizeof E.Special) ||
        !HasNul(E.Title, sizeof E.Title))
      std::abort();
    if (std::strchr(E.Title, '\t') != nullptr) std::abort();
    if (E.Position < 0 || static_cast<std::size_t>(E.Position) > Size) std::abort();
    char Description[DESCRIPTION_SIZE];
    BuildIntListIDXDescription(E, Description);
    if (std::strlen(Description) > 27) std::abort();
    ++Seen;
  }
  std::fclose(I);
  if (Seen != Count) std::abort();
  // The same records, byte for byte, as a scan that reads every line.
  FILE *Again = std::fopen(IndexName.c_str(), "rb");
  std::string Index;
  char Chunk[4096];
  for (std::size_t N; (N = std::fread(Chunk, 1, sizeof Chunk, Again)) > 0;) Index.append(Chunk, N);
  std::fclose(Again);
  if (Index.substr(4) != PlainScan()) std::abort();

  // The reader's verification accepts every record of the fresh index.
  TStream *Text = StreamOpen(ListName.c_str(), "rt");
  TStream *WalkText = StreamOpen(ListName.c_str(), "rt");
  if (Text == nullptr || WalkText == nullptr) std::abort();
  TListWalk Walk(WalkText);
  for (std::size_t At = 4; At + INTLIST_IDX_SIZE <= Index.size(); At += INTLIST_IDX_SIZE) {
    TIntListIDX E;
    IntListIDXFromBytes(reinterpret_cast<const byte *>(Index.data() + At), E);
    char Separator[LINE_SIZE];
    long TitleStart = -1;
    if (CheckListEntry(Text, E, Separator, TitleStart) != LIST_MATCHES) std::abort();
    if (TitleStart < 0 || TitleStart >= E.Position || !IsSeparatorLine(Separator)) std::abort();
    long WalkStart = -1;
    if (Walk.Check(E, Separator, WalkStart) != LIST_MATCHES || WalkStart != TitleStart) std::abort();
  }
  StreamClose(Text);
  StreamClose(WalkText);
  return 0;
}
