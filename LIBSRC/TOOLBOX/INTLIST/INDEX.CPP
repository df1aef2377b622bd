#include "TOOLBOX/INTLIST/INDEX.H"

#include <cstdio>
#include <cstring>

#include "COMMON/BASIC.H"
#include "COMMON/ERROR.H"
#include "MECANISM/DISK.H"
#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/STREAM.H"

int32 IDXEntriesNumber = 0;
const char INTLIST_LIST_FILE[] = "INTERRUPT.LST";
const char INTLIST_INDEX_FILE[] = "INTERRUPT.IDX";

namespace {

TDisk *FileIDX = nullptr;

// The new index while it is built, and the lock of the builds: 8.3 names
// beside the index.
const char NEW_INDEX_FILE[] = "INTERRUPT.$$$";
const char LOCK_FILE[] = "INTERRUPT.LCK";

// The lock while a build holds it.
TFileLock IndexLock = NO_FILE_LOCK;

// The texts of the module's codes, from ERR_LIST_TOO_LARGE on.
const char *const Messages[3] = {
    "Interrupt list of 2 GiB or more: too large for its index",
    "The interrupt list is not a regular file",
    "The interrupt list kept changing while it was read",
};
bool HandlerAdded = false;

boolean ErrorMessages(char *Message) {
  if (Error < ERR_LIST_TOO_LARGE || Error > ERR_LIST_CHANGED) return FALSE;
  std::strcpy(Message, Messages[Error - ERR_LIST_TOO_LARGE]);
  return TRUE;
}

// The new index: a disk file whose stream was created exclusively, written
// in sequence but for the seek back to its count.
class TNewIndex : public TDisk {
 public:
  explicit TNewIndex(TStream *Stream) { FileHandle = Stream; }
  ~TNewIndex() override { TNewIndex::Close(); }

  void Close() override {
    if (Error != 0 || FileHandle == nullptr) return;
    TStream *Stream = FileHandle;
    FileHandle = nullptr;
    if (StreamClose(Stream) != 0) Error = ERR_DISK_CLOSE;
  }
  void Open(char *, int16) override {
    if (Error == 0) Error = ERR_DISK_OPEN;
  }
  void Read(void *, int16) override {
    if (Error == 0) Error = ERR_DISK_READ;
  }
  int32 Seek(int32 Depl, signed char Mode) override {
    if (Error != 0) return 0;
    if (FileHandle == nullptr || StreamSeek(FileHandle, Depl, Mode) != 0) {
      Error = ERR_DISK_SEEK;
      return 0;
    }
    return Depl;
  }
  void Write(const void *Buffer, int16 Size) override {
    if (Error != 0) return;
    if (FileHandle == nullptr || Size < 0 ||
        StreamWrite(Buffer, static_cast<std::size_t>(Size), FileHandle) < static_cast<std::size_t>(Size))
      Error = ERR_DISK_WRITE;
  }
  int32 Position() override {
    return FileHandle == nullptr ? -1 : static_cast<int32>(StreamTell(FileHandle));
  }
  // Writes out what the stream holds and has the system store it.
  void Store() {
    if (Error != 0) return;
    if (FileHandle == nullptr || StreamSync(FileHandle) != 0) Error = ERR_DISK_WRITE;
  }
};

void Unlock() {
  FileUnlock(IndexLock);
  IndexLock = NO_FILE_LOCK;
}

// The largest list whose positions the index can hold.
const long long MAX_LIST_SIZE = 0x7FFFFFFFLL;

void PutLE32(byte *Bytes, int32 Value) {
  word32 V = static_cast<word32>(Value);
  for (int I = 0; I < 4; ++I) Bytes[I] = static_cast<byte>(V >> (8 * I));
}

int32 GetLE32(const byte *Bytes) {
  word32 V = 0;
  for (int I = 0; I < 4; ++I) V |= static_cast<word32>(Bytes[I]) << (8 * I);
  return static_cast<int32>(V);
}

char *Put(char *To, const char *Text, std::size_t Len) {
  std::memcpy(To, Text, Len);
  return To + Len;
}

// Field offsets of the stored record.
const int OFS_INTNO = 4, OFS_FST = 5, OFS_SEC = 10, OFS_SECREG = 15, OFS_CATEGORY = 18,
          OFS_SPECIAL = 19, OFS_TITLE = 25;

}  // namespace

void IntListIDXToBytes(const TIntListIDX &Entry, byte *Bytes) {
  PutLE32(Bytes, Entry.Position);
  Bytes[OFS_INTNO] = Entry.IntNo;
  std::memcpy(Bytes + OFS_FST, Entry.FstNumber, sizeof Entry.FstNumber);
  std::memcpy(Bytes + OFS_SEC, Entry.SecNumber, sizeof Entry.SecNumber);
  std::memcpy(Bytes + OFS_SECREG, Entry.SecReg, sizeof Entry.SecReg);
  Bytes[OFS_CATEGORY] = static_cast<byte>(Entry.Category);
  std::memcpy(Bytes + OFS_SPECIAL, Entry.Special, sizeof Entry.Special);
  std::memcpy(Bytes + OFS_TITLE, Entry.Title, sizeof Entry.Title);
}

void IntListIDXFromBytes(const byte *Bytes, TIntListIDX &Entry) {
  Entry.Position = GetLE32(Bytes);
  Entry.IntNo = Bytes[OFS_INTNO];
  std::memcpy(Entry.FstNumber, Bytes + OFS_FST, sizeof Entry.FstNumber);
  std::memcpy(Entry.SecNumber, Bytes + OFS_SEC, sizeof Entry.SecNumber);
  std::memcpy(Entry.SecReg, Bytes + OFS_SECREG, sizeof Entry.SecReg);
  Entry.Category = static_cast<char>(Bytes[OFS_CATEGORY]);
  std::memcpy(Entry.Special, Bytes + OFS_SPECIAL, sizeof Entry.Special);
  std::memcpy(Entry.Title, Bytes + OFS_TITLE, sizeof Entry.Title);
}

void EndIntListIDXTexts(TIntListIDX &Entry) {
  Entry.FstNumber[sizeof Entry.FstNumber - 1] = '\0';
  Entry.SecNumber[sizeof Entry.SecNumber - 1] = '\0';
  Entry.SecReg[sizeof Entry.SecReg - 1] = '\0';
  Entry.Special[sizeof Entry.Special - 1] = '\0';
  Entry.Title[sizeof Entry.Title - 1] = '\0';
}

// "INT %02X - ", then "AH=  %s " or "AX=%s " or 8 blanks, then "; %s=  %s "
// or "; %s=%s " or 10 blanks: 27 characters whenever SecReg has two.
void BuildIntListIDXDescription(const TIntListIDX &Entry, char *Str) {
  static const char Hex[] = "0123456789ABCDEF";
  char *To = Put(Str, "INT ", 4);
  *To++ = Hex[Entry.IntNo >> 4];
  *To++ = Hex[Entry.IntNo & 15];
  To = Put(To, " - ", 3);
  std::size_t Fst = strnlen(Entry.FstNumber, sizeof Entry.FstNumber - 1);
  if (Fst == 2) {
    To = Put(To, "AH=  ", 5);
    To = Put(To, Entry.FstNumber, 2);
    *To++ = ' ';
  } else if (Fst == 4) {
    To = Put(To, "AX=", 3);
    To = Put(To, Entry.FstNumber, 4);
    *To++ = ' ';
  } else {
    To = Put(To, "        ", 8);
  }
  std::size_t Sec = strnlen(Entry.SecNumber, sizeof Entry.SecNumber - 1);
  if (Sec == 2 || Sec == 4) {
    To = Put(To, "; ", 2);
    To = Put(To, Entry.SecReg, strnlen(Entry.SecReg, sizeof Entry.SecReg - 1));
    To = Put(To, Sec == 2 ? "=  " : "=", Sec == 2 ? 3 : 1);
    To = Put(To, Entry.SecNumber, Sec);
    *To++ = ' ';
  } else {
    To = Put(To, "          ", 10);
  }
  *To = '\0';
}

void IntListFileName(char *Name, const char *File) {
  if (std::snprintf(Name, INTLIST_NAME_SIZE, "%sINTLIST/%s", KarvoPath, File) >= INTLIST_NAME_SIZE) {
    Name[0] = '\0';
    Error = ERR_PATH_TOO_LONG;
  }
}

int32 IntListIDXCount(const byte *Header) { return GetLE32(Header); }

void InitIDX() {
  char Name[INTLIST_NAME_SIZE];
  IntListFileName(Name, INTLIST_INDEX_FILE);
  FatalError();
  FileIDX = new TDisk(Name, DISK_READ);
  FatalError();
  byte Count[INTLIST_IDX_HEADER_SIZE];
  FileIDX->Read(Count, INTLIST_IDX_HEADER_SIZE);
  if (Error == 0) IDXEntriesNumber = IntListIDXCount(Count);
}

void GetIntListIDX(TIntListIDX &Entry, int32 N) {
  if (Error != 0) return;
  if (FileIDX == nullptr) {
    Error = ERR_DISK_READ;
    return;
  }
  if (N < 0 || N >= IDXEntriesNumber) {
    Error = ERR_DISK_SEEK;
    return;
  }
  byte Bytes[INTLIST_IDX_SIZE];
  FileIDX->Seek(static_cast<int32>(IntListIDXOffset(N)), 0);
  FileIDX->Read(Bytes, INTLIST_IDX_SIZE);
  if (Error != 0) return;
  IntListIDXFromBytes(Bytes, Entry);
  EndIntListIDXTexts(Entry);
}

void DoneIDX() {
  if (FileIDX == nullptr) return;
  delete FileIDX;
  FileIDX = nullptr;
}

void SetIntListError(int16 Code) {
  if (!HandlerAdded) {
    AddErrorHandler(ErrorMessages);
    HandlerAdded = true;
  }
  if (Error == 0) Error = Code;
}

void CheckIntListPlain(const char *Name) {
  if (Error != 0) return;
  TFileState State;
  if (FileState(Name, State) && !State.Regular) SetIntListError(ERR_LIST_NOT_PLAIN);
}

TDisk *OpenIntList(char *Name, TFileState &State) {
  if (Error != 0) return nullptr;
  TDisk *List = new TDisk(Name, DISK_READ | DISK_TEXT);
  if (Error == 0 && !StreamState(List->FileHandle, State)) Error = ERR_DISK_OPEN;
  if (Error == 0 && !State.Regular) SetIntListError(ERR_LIST_NOT_PLAIN);
  if (Error == 0) return List;
  int16 Pending = Error;
  Error = 0;
  delete List;
  Error = Pending;
  return nullptr;
}

void CheckIntListSize(TDisk &List) {
  if (Error != 0) return;
  long long Size = 0;
  if (List.FileHandle == nullptr || !StreamSize(List.FileHandle, Size)) {
    Error = ERR_DISK_SEEK;
    return;
  }
  if (Size <= MAX_LIST_SIZE) return;
  SetIntListError(ERR_LIST_TOO_LARGE);
}

void LockIDX(PWaiting Waiting) {
  if (Error != 0 || IndexLock != NO_FILE_LOCK) return;
  char LockName[INTLIST_NAME_SIZE];
  IntListFileName(LockName, LOCK_FILE);
  if (Error != 0) return;
  IndexLock = FileLock(LockName, Waiting);
  if (IndexLock == NO_FILE_LOCK) Error = ERR_DISK_OPEN;
}

TDisk *CreateIDX(PWaiting Waiting) {
  char Name[INTLIST_NAME_SIZE];
  IntListFileName(Name, NEW_INDEX_FILE);
  LockIDX(Waiting);
  if (Error != 0) return nullptr;
  // What a build that did not finish left: no other build can be writing
  // it while the lock is held.
  (void)FileRemovePlain(Name);
  TStream *Stream = StreamOpen(Name, "wbx");
  if (Stream == nullptr) {
    Error = ERR_DISK_OPEN;
    Unlock();
    return nullptr;
  }
  TNewIndex *New = new TNewIndex(Stream);
  byte Count[4];
  PutLE32(Count, 0);
  New->Write(Count, 4);
  if (Error == 0) return New;
  AbandonIDX(New);
  return nullptr;
}

void CommitIDX(TDisk *Built, int32 Count) {
  TNewIndex *New = static_cast<TNewIndex *>(Built);
  byte Bytes[4];
  PutLE32(Bytes, Count);
  New->Seek(0, 0);
  New->Write(Bytes, 4);
  New->Store();
  New->Close();
  if (Error != 0) {
    AbandonIDX(New);
    return;
  }
  delete New;
  char NewName[INTLIST_NAME_SIZE], Name[INTLIST_NAME_SIZE];
  IntListFileName(NewName, NEW_INDEX_FILE);
  IntListFileName(Name, INTLIST_INDEX_FILE);
  if (Error == 0 && !FileReplace(NewName, Name)) Error = ERR_DISK_CREATE;
  if (Error != 0) (void)FileRemovePlain(NewName);
  Unlock();
}

void DropIDX(TDisk *Built) {
  int16 Pending = Error;
  Error = 0;
  char Name[INTLIST_NAME_SIZE];
  IntListFileName(Name, NEW_INDEX_FILE);
  delete Built;  // closes it, whatever the close says: the file goes anyway
  if (Name[0] != '\0') (void)FileRemovePlain(Name);
  Error = Pending;
}

void AbandonIDX(TDisk *Built) {
  DropIDX(Built);
  Unlock();
}
