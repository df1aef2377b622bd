// libFuzzer target: the reader on an index and a list that anyone may have
// written. The input is
//   byte 0       flags: bit 0 set: the index is the scan's own index of the
//                list, with the index bytes below XORed into its records
//                (a damaged or forged index that still looks like one);
//                clear: the index bytes as they are. Bits 1-2: how the
//                answer is shown (by the rule, all in full, all as rows).
//                Bits 3-4: a filter (none, a category, a title text).
//   bytes 1-2    the length of the query (little endian), then the query
//   2 bytes      the length of the index bytes, then the index bytes
//   the rest     the interrupt list
// The query goes through the reference parser; then the lookup (or the row
// query -l, -s when it is no reference), the entries' lines and the table's.
// Whatever is shown must have passed the verification: every entry of the
// answer is checked again here, on a stream of its own, and its key must
// answer the reference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "COMMON/ERROR.H"
#include "TOOLBOX/INTLIST/LOOKUP.H"
#include "SCAN.H"

namespace {

std::string Dir, ListName, IndexName;

void RemoveFiles() {
  std::remove(ListName.c_str());
  std::remove(IndexName.c_str());
  std::remove(Dir.c_str());
}

void WriteFile(const std::string &Name, const std::string &Bytes) {
  FILE *F = std::fopen(Name.c_str(), "wb");
  if (F == nullptr) std::abort();
  if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), F) != Bytes.size()) std::abort();
  if (std::fclose(F) != 0) std::abort();
}

std::string ReadFile(const std::string &Name) {
  std::string Bytes;
  FILE *F = std::fopen(Name.c_str(), "rb");
  if (F == nullptr) std::abort();
  char Chunk[4096];
  for (std::size_t N; (N = std::fread(Chunk, 1, sizeof Chunk, F)) > 0;) Bytes.append(Chunk, N);
  std::fclose(F);
  return Bytes;
}

void ShowNothing(const char *) {}

// The scan's index of the list now in ListName.
std::string ScanIndex() {
  InitError();
  TDisk *File = new TDisk(&ListName[0], DISK_READ | DISK_TEXT);
  TDisk *FileIDX = new TDisk(&IndexName[0], DISK_WRITE);
  if (Error != 0) std::abort();
  byte Zero[4] = {0, 0, 0, 0};
  FileIDX->Write(Zero, 4);
  int32 Count = 0;
  ScanList(*File, *FileIDX, Count, ShowNothing);
  Error = 0;
  delete FileIDX;
  delete File;
  if (Error != 0) std::abort();
  std::string Index = ReadFile(IndexName);
  for (int I = 0; I < 4; ++I) Index[static_cast<std::size_t>(I)] = static_cast<char>((static_cast<word32>(Count) >> (8 * I)) & 0xFF);
  return Index;
}

bool SameKey(const TEntryKey &A, const TEntryKey &B) {
  if (A.IntNo != B.IntNo || A.Count != B.Count) return false;
  for (int I = 0; I < A.Count; ++I)
    if (std::strcmp(A.Regs[I].Name, B.Regs[I].Name) != 0 || A.Regs[I].Value != B.Regs[I].Value) return false;
  return true;
}

// Record N checked against the list again, on a stream of its own: it must
// match, and its separator line gives the key that the answer claims.
void CheckShown(const TEntryKey &Claimed, const TIntListIDX &Entry, const TReference *Ref, const std::string &List) {
  TStream *Text = StreamOpen(ListName.c_str(), "rt");
  if (Text == nullptr) std::abort();
  char Separator[LINE_SIZE];
  long TitleStart = -1;
  TListCheck C = CheckListEntry(Text, Entry, Separator, TitleStart);
  StreamClose(Text);
  if (C != LIST_MATCHES) std::abort();  // shown, but not what the list holds
  if (TitleStart <= 0 || static_cast<std::size_t>(TitleStart) > List.size()) std::abort();
  TEntryKey Key;
  if (!TakeEntryKey(Separator, Key) || !SameKey(Key, Claimed)) std::abort();
  if (Ref != nullptr && Ref->Kind == REF_INT && (Key.IntNo != Ref->Key.IntNo || MatchKey(*Ref, Key) == MATCH_NONE))
    std::abort();  // an entry that does not answer the reference
}

std::uint16_t TakeLength(const std::uint8_t *&Data, std::size_t &Size) {
  if (Size < 2) {
    Size = 0;
    return 0;
  }
  std::uint16_t Len = static_cast<std::uint16_t>(Data[0] | Data[1] << 8);
  Data += 2;
  Size -= 2;
  if (Len > Size) Len = static_cast<std::uint16_t>(Size);
  return Len;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char Made[] = "/tmp/fuzz_reader-XXXXXX";
  if (mkdtemp(Made) == nullptr) std::abort();
  Dir = Made;
  ListName = Dir + "/INTERRUP.LST";
  IndexName = Dir + "/INTERRUP.IDX";
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 1) return 0;
  unsigned Flags = Data[0];
  ++Data;
  --Size;
  std::uint16_t QueryLen = TakeLength(Data, Size);
  std::string Query(reinterpret_cast<const char *>(Data), QueryLen);
  Data += QueryLen;
  Size -= QueryLen;
  std::uint16_t IndexLen = TakeLength(Data, Size);
  std::string IndexBytes(reinterpret_cast<const char *>(Data), IndexLen);
  Data += IndexLen;
  Size -= IndexLen;
  std::string List(reinterpret_cast<const char *>(Data), Size);

  // The list first, then its index: the index is never older than the list.
  WriteFile(ListName, List);
  std::string Index;
  if (Flags & 1) {
    Index = ScanIndex();
    for (std::size_t I = 0; I < IndexBytes.size() && 4 + I < Index.size(); ++I) Index[4 + I] ^= IndexBytes[I];
  } else {
    Index = IndexBytes;
  }
  WriteFile(IndexName, Index);

  TReference Ref;
  bool IsRef = ParseReference(Query, Ref);
  if (IsRef) {
    if (Ref.Text.empty()) std::abort();
    if (Ref.Kind == REF_INT && (Ref.Key.IntNo < 0 || Ref.Key.IntNo > 0xFF)) std::abort();
  }

  InitError();
  TIntListFiles Files;
  std::string Why;
  if (!Files.Open(ListName.c_str(), IndexName.c_str(), Why)) {
    if (Why.empty()) std::abort();
    return 0;
  }
  TShow Show = (Flags >> 1 & 3) == 1 ? SHOW_ALL_FULL : (Flags >> 1 & 3) == 2 ? SHOW_ALL_ROWS : SHOW_BY_RULE;
  TFilter Filter;
  if ((Flags >> 3 & 3) == 1 && !Query.empty()) Filter.Category = Query[0];
  if ((Flags >> 3 & 3) == 2 && !Query.empty()) Filter.SetSearch(Query.substr(0, 8));

  std::size_t Shown = 0;
  auto Count = [&Shown](const std::string &Line) {
    if (Line.find('\n') != std::string::npos) std::abort();  // lines come without their ends
    Shown += Line.size();
  };
  if (IsRef && Ref.Kind == REF_TABLE) {
    bool ReadFailed = false;
    Files.TableLines(Ref.Table, Count, &ReadFailed);
    if (ReadFailed) std::abort();  // the file is there and readable
    return 0;
  }
  TAnswer Answer;
  TLookupStatus S = FindEntries(Files, IsRef ? &Ref : nullptr, Filter, Show, Answer, Why);
  if (S == LOOKUP_FAILED) std::abort();
  if (S == LOOKUP_STALE) {
    if (Why.empty()) std::abort();
    return 0;
  }
  if (S == LOOKUP_NOTHING) {
    if (!Answer.Full.empty() || !Answer.Rows.empty()) std::abort();
    return 0;
  }
  if (Answer.Full.empty() && Answer.Rows.empty()) std::abort();
  TFound F;
  for (std::size_t I = 0; I < Answer.Full.size(); ++I) {
    if (!AnswerFull(Files, Answer, I, F)) std::abort();
    if (!Filter.Accepts(F.Entry)) std::abort();
    CheckShown(F.Key, F.Entry, IsRef ? &Ref : nullptr, List);
    Count(EntryRow(F));
    if (!Files.EntryLines(F, Count)) std::abort();
  }
  TFound Row;
  for (std::size_t I = 0; I < Answer.Rows.size(); ++I) {
    if (!AnswerRow(Files, Answer, I, Row)) std::abort();
    if (!Filter.Accepts(Row.Entry)) std::abort();
    CheckShown(Row.Key, Row.Entry, IsRef ? &Ref : nullptr, List);
    std::string Text = EntryRow(Row);
    if (Text.find('\n') != std::string::npos) std::abort();
    Count(Text);
  }
  return 0;
}
