#include "PLATFORM/HOSTFILE.H"

#include <windows.h>

#include "WIDE.H"

namespace {

HANDLE Handle(THostFile File) { return reinterpret_cast<HANDLE>(File); }

}  // namespace

THostFile HostOpen(const std::string &HostName, THostMode Mode) {
  DWORD Access = GENERIC_READ, Disposition = OPEN_EXISTING;
  switch (Mode) {
    case HOST_READ: break;
    case HOST_CREATE: Access = GENERIC_WRITE; Disposition = CREATE_ALWAYS; break;
    case HOST_APPEND: Access = GENERIC_READ | GENERIC_WRITE; Disposition = OPEN_ALWAYS; break;
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory is refused.
  HANDLE H = CreateFileW(LongPath(HostName).c_str(), Access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, Disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE) return NO_HOST_FILE;
  return reinterpret_cast<THostFile>(H);
}

long HostRead(THostFile File, void *Buffer, std::size_t Size) {
  DWORD Done = 0;
  if (!ReadFile(Handle(File), Buffer, static_cast<DWORD>(Size), &Done, nullptr))
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  return static_cast<long>(Done);
}

long HostWrite(THostFile File, const void *Buffer, std::size_t Size) {
  DWORD Done = 0;
  if (!WriteFile(Handle(File), Buffer, static_cast<DWORD>(Size), &Done, nullptr) || Done == 0) return -1;
  return static_cast<long>(Done);
}

bool HostSeek(THostFile File, long long Offset) {
  LARGE_INTEGER To;
  To.QuadPart = Offset;
  return SetFilePointerEx(Handle(File), To, nullptr, FILE_BEGIN) != 0;
}

bool HostSize(THostFile File, long long &Size) {
  LARGE_INTEGER S;
  if (!GetFileSizeEx(Handle(File), &S)) return false;
  Size = S.QuadPart;
  return true;
}

bool HostSync(THostFile File) { return FlushFileBuffers(Handle(File)) != 0; }

bool HostClose(THostFile File) { return CloseHandle(Handle(File)) != 0; }
