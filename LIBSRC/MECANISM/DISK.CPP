#include "MECANISM/DISK.H"

#include <cstring>

#include "COMMON/BASIC.H"
#include "COMMON/ERROR.H"
#include "PLATFORM/DOSNAME.H"

namespace {

// The name goes to the system in the host's form.
void ToHostForm(char *Name) {
  if (HOST_SEPARATOR == '\\') ToAntiSlash(Name);
  else ToSlash(Name);
}

}  // namespace

// An object that holds no stream (a refused open whose code was cleared, or
// after Close) touches no stream: its reads and writes fail with their own
// codes, Close and WriteLn do nothing.

void TDisk::Open(char *Name, int16 Acces) {
  ToHostForm(Name);
  const char *Access;
  switch (Acces & 7) {
    case DISK_WRITE: Access = "wb"; break;
    case DISK_READ: Access = "rb"; break;
    case DISK_WRITE | DISK_TEXT: Access = "wt"; break;
    case DISK_READ | DISK_TEXT: Access = "rt"; break;
    default:
      Error = ERR_DISK_OPEN;
      ToSlash(Name);
      return;
  }
  FileHandle = StreamOpen(Name, Access);
  Held = FileHandle != nullptr;
  if (!Held) Error = ERR_DISK_OPEN;
  ToSlash(Name);
}

void TDisk::Close() {
  if (Error != 0 || !Held) return;
  Held = false;
  if (StreamClose(FileHandle) != 0) Error = ERR_DISK_CLOSE;
}

void TDisk::Read(void *Buffer, int16 Size) {
  if (Error != 0) return;
  if (!Held || Size < 0) {
    LastRead = 0;
    Error = ERR_DISK_READ;
    return;
  }
  LastRead = static_cast<int16>(StreamRead(Buffer, static_cast<std::size_t>(Size), FileHandle));
  if (LastRead == Size) return;
  // Short at the end of the file; a read that failed is a failure whatever
  // it delivered first.
  Error = LastRead > 0 && !StreamError(FileHandle) ? ERR_DISK_EOF : ERR_DISK_READ;
}

void TDisk::Write(const void *Buffer, int16 Size) {
  if (Error != 0) return;
  if (!Held || Size < 0) {
    Error = ERR_DISK_WRITE;
    return;
  }
  if (StreamWrite(Buffer, static_cast<std::size_t>(Size), FileHandle) < static_cast<std::size_t>(Size))
    Error = ERR_DISK_WRITE;
}

int32 TDisk::Seek(int32 Depl, signed char Mode) {
  if (Error != 0) return 0;
  if (!Held || StreamSeek(FileHandle, Depl, Mode) != 0) {
    Error = ERR_DISK_SEEK;
    return 0;
  }
  return Depl;
}

int32 TDisk::Position() {
  if (!Held) return -1;
  return static_cast<int32>(StreamTell(FileHandle));
}

void TDisk::ReadLn(char *Buffer, int16 MaxLength) {
  if (Error != 0) return;
  std::size_t Length = 0;
  if (!Held || MaxLength < 1) {
    Error = ERR_DISK_EOF;
    return;
  }
  if (StreamGets(Buffer, MaxLength, FileHandle, &Length) == nullptr) {
    // Only the real end of the file is the end; a failing read is not.
    Error = StreamError(FileHandle) ? ERR_DISK_READ : ERR_DISK_EOF;
    return;
  }
  // The line read stops at its first line feed, so that is the last byte.
  if (Length > 0 && Buffer[Length - 1] == '\n') Buffer[Length - 1] = '\0';
}

void TDisk::SkipLines(char First, int16 MaxLength) {
  if (Error != 0 || !Held) return;
  StreamSkipLines(FileHandle, MaxLength, First);
}

void TDisk::Sync() {
  if (Error != 0) return;
  if (!Held || StreamSync(FileHandle) != 0) Error = ERR_DISK_WRITE;
}

void TDisk::WriteLn(const char *Buffer) {
  if (Error != 0 || !Held) return;
  StreamPrintf(FileHandle, "%s\n", Buffer);
}
