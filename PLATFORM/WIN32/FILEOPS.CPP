// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// Files by their DOS names: stamps, removal, replacement, locks.
#include "PLATFORM/FILEOPS.H"

#include <string>
#include <windows.h>

#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/HOSTFILE.H"
#include "PLATFORM/SYSTABLE.H"
#include "PLATFORM/TREE.H"
#include "WIDE.H"

#ifndef REPLACEFILE_IGNORE_ACL_ERRORS
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x00000004
#endif

namespace {

const DWORD NOT_PLAIN = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

}  // namespace

bool FileStamp(const char *Name, long long &Size, long long &Changed) {
  std::string Host;
  WIN32_FILE_ATTRIBUTE_DATA Data;
  if (!DosNameToHost(Name, false, Host) ||
      !SysGetFileAttributesExW(LongPath(Host).c_str(), GetFileExInfoStandard, static_cast<LPVOID>(&Data)))
    return false;
  if (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  Size = static_cast<long long>(Data.nFileSizeHigh) << 32 | Data.nFileSizeLow;
  // 100-nanosecond intervals, in nanoseconds.
  Changed = (static_cast<long long>(Data.ftLastWriteTime.dwHighDateTime) << 32 | Data.ftLastWriteTime.dwLowDateTime) * 100;
  return true;
}

bool FileState(const char *Name, TFileState &State) {
  std::string Host;
  if (!DosNameToHost(Name, false, Host)) return false;
  // Opened for its attributes only: a link is followed, nothing waits, and
  // a folder opens too (and is then no regular file).
  HANDLE H = SysCreateFileW(LongPath(Host).c_str(), static_cast<DWORD>(FILE_READ_ATTRIBUTES),
                            static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE),
                            static_cast<LPSECURITY_ATTRIBUTES>(nullptr), static_cast<DWORD>(OPEN_EXISTING),
                            static_cast<DWORD>(FILE_FLAG_BACKUP_SEMANTICS), static_cast<HANDLE>(nullptr));
  if (H == INVALID_HANDLE_VALUE) return false;
  bool Ok = HostState(reinterpret_cast<THostFile>(H), State);
  SysCloseHandle(H);
  return Ok;
}

bool FileIsRegular(const char *Name) {
  TFileState State;
  return FileState(Name, State) && State.Regular;
}

bool FileRemove(const char *Name) {
  std::string Host;
  return DosNameToHost(Name, false, Host) && SysDeleteFileW(LongPath(Host).c_str());
}

bool FileRemovePlain(const char *Name) {
  std::string Host;
  if (!DosNameToHost(Name, false, Host)) return false;
  std::wstring Wide = LongPath(Host);
  DWORD Attributes = SysGetFileAttributesW(Wide.c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD Code = GetLastError();
    return Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND;
  }
  if (Attributes & NOT_PLAIN) return false;
  return SysDeleteFileW(Wide.c_str()) != 0;
}

bool FileReplace(const char *From, const char *To) {
  std::string HostFrom, HostTo;
  if (!DosNameToHost(From, false, HostFrom) || !DosNameToHost(To, true, HostTo)) return false;
  std::wstring WideFrom = LongPath(HostFrom), WideTo = LongPath(HostTo);
  DWORD New = SysGetFileAttributesW(WideFrom.c_str());
  if (New == INVALID_FILE_ATTRIBUTES || (New & NOT_PLAIN)) return false;
  DWORD Old = SysGetFileAttributesW(WideTo.c_str());
  if (Old != INVALID_FILE_ATTRIBUTES && !(Old & FILE_ATTRIBUTE_DIRECTORY)) {
    // The old file's attributes, access control list and owner stay.
    if (!SysReplaceFileW(WideTo.c_str(), WideFrom.c_str(), static_cast<LPCWSTR>(nullptr),
                         static_cast<DWORD>(REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS),
                         static_cast<LPVOID>(nullptr), static_cast<LPVOID>(nullptr)))
      return false;
    // Where the system's replacement leaves the attribute bits behind (Wine
    // does), they are set again; the file is in its place either way.
    const DWORD Kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD Now = SysGetFileAttributesW(WideTo.c_str());
    if (Now != INVALID_FILE_ATTRIBUTES && (Now & Kept) != (Old & Kept)) {
      DWORD Wanted = (Now & ~(Kept | FILE_ATTRIBUTE_NORMAL)) | (Old & Kept);
      (void)SysSetFileAttributesW(WideTo.c_str(), Wanted != 0 ? Wanted : static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    }
    return true;
  }
  // One step, and stored on the disk before it returns.
  return SysMoveFileExW(WideFrom.c_str(), WideTo.c_str(),
                        static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0;
}

TFileLock FileLock(const char *Name, void (*Waiting)()) {
  std::string Host;
  if (!DosNameToHost(Name, true, Host)) return NO_FILE_LOCK;
  return TreeLock(Host, Waiting);
}

void FileUnlock(TFileLock Lock) {
  if (Lock == NO_FILE_LOCK) return;
  HANDLE H = reinterpret_cast<HANDLE>(Lock);
  OVERLAPPED Ov{};
  SysUnlockFileEx(H, static_cast<DWORD>(0), static_cast<DWORD>(1), static_cast<DWORD>(0), &Ov);
  SysCloseHandle(H);
}
