// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// Files by their host names, as handles.
#include "PLATFORM/HOSTFILE.H"

#include <windows.h>

#include "PLATFORM/SYSTABLE.H"
#include "WIDE.H"

namespace {

HANDLE Handle(THostFile File) { return reinterpret_cast<HANDLE>(File); }

}  // namespace

THostFile HostOpen(const std::string &HostName, THostMode Mode, bool NoLink) {
  DWORD Access = GENERIC_READ, Disposition = OPEN_EXISTING, Flags = FILE_ATTRIBUTE_NORMAL;
  switch (Mode) {
    case HOST_READ: break;
    case HOST_CREATE: Access = GENERIC_WRITE; Disposition = CREATE_ALWAYS; break;
    case HOST_APPEND: Access = GENERIC_READ | GENERIC_WRITE; Disposition = OPEN_ALWAYS; break;
    case HOST_NEW: Access = GENERIC_WRITE; Disposition = CREATE_NEW; break;
  }
  // A reparse point (a link, a junction) is opened itself, never followed,
  // and then refused, as is a file of more than one name (a hard link); a
  // file to be emptied is emptied only after that test.
  bool Empty = false;
  if (NoLink || Mode == HOST_NEW) {
    Flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    if (Disposition == CREATE_ALWAYS) {
      Disposition = OPEN_ALWAYS;
      Empty = true;
    }
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory is refused.
  HANDLE H = SysCreateFileW(LongPath(HostName).c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, Disposition, Flags, nullptr);
  if (H == INVALID_HANDLE_VALUE) return NO_HOST_FILE;
  if (Flags & FILE_FLAG_OPEN_REPARSE_POINT) {
    BY_HANDLE_FILE_INFORMATION Info;
    if (!SysGetFileInformationByHandle(H, &Info) ||
        (Info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        Info.nNumberOfLinks > 1 || (Empty && !SysSetEndOfFile(H))) {
      SysCloseHandle(H);
      return NO_HOST_FILE;
    }
  }
  return reinterpret_cast<THostFile>(H);
}

long HostRead(THostFile File, void *Buffer, std::size_t Size) {
  DWORD Done = 0;
  if (!SysReadFile(Handle(File), Buffer, static_cast<DWORD>(Size), &Done, static_cast<LPOVERLAPPED>(nullptr)))
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  return static_cast<long>(Done);
}

long HostWrite(THostFile File, const void *Buffer, std::size_t Size) {
  DWORD Done = 0;
  if (!SysWriteFile(Handle(File), Buffer, static_cast<DWORD>(Size), &Done, static_cast<LPOVERLAPPED>(nullptr)) ||
      Done == 0)
    return -1;
  return static_cast<long>(Done);
}

bool HostSeek(THostFile File, long long Offset) {
  LARGE_INTEGER To;
  To.QuadPart = Offset;
  return SysSetFilePointerEx(Handle(File), To, static_cast<PLARGE_INTEGER>(nullptr), static_cast<DWORD>(FILE_BEGIN)) != 0;
}

bool HostSize(THostFile File, long long &Size) {
  LARGE_INTEGER S;
  if (!SysGetFileSizeEx(Handle(File), &S)) return false;
  Size = S.QuadPart;
  return true;
}

bool HostState(THostFile File, TFileState &State) {
  // A device or a pipe: no file of a disk, and nothing more to tell (Wine
  // answers no more for them either).
  if (SysGetFileType(Handle(File)) != FILE_TYPE_DISK) {
    State = TFileState();
    return true;
  }
  BY_HANDLE_FILE_INFORMATION Info;
  FILE_BASIC_INFO Basic;
  if (!SysGetFileInformationByHandle(Handle(File), &Info) ||
      !SysGetFileInformationByHandleEx(Handle(File), FileBasicInfo, static_cast<LPVOID>(&Basic),
                                       static_cast<DWORD>(sizeof Basic)))
    return false;
  State.Regular = !(Info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
  State.Device = Info.dwVolumeSerialNumber;
  State.Inode = static_cast<unsigned long long>(Info.nFileIndexHigh) << 32 | Info.nFileIndexLow;
  State.Links = Info.nNumberOfLinks;
  State.Size = static_cast<long long>(Info.nFileSizeHigh) << 32 | Info.nFileSizeLow;
  // 100-nanosecond intervals, in nanoseconds.
  State.Modified = Basic.LastWriteTime.QuadPart * 100;
  State.Changed = Basic.ChangeTime.QuadPart * 100;
  return true;
}

bool HostSync(THostFile File) { return SysFlushFileBuffers(Handle(File)) != 0; }

bool HostClose(THostFile File) { return SysCloseHandle(Handle(File)) != 0; }
