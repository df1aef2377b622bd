#include "PLATFORM/FILEOPS.H"

#include <string>
#include <windows.h>

#include "PLATFORM/DOSNAME.H"
#include "WIDE.H"

bool FileStamp(const char *Name, long long &Size, long long &Changed) {
  std::string Host;
  WIN32_FILE_ATTRIBUTE_DATA Data;
  if (!DosNameToHost(Name, false, Host) || !GetFileAttributesExW(LongPath(Host).c_str(), GetFileExInfoStandard, &Data))
    return false;
  if (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  Size = static_cast<long long>(Data.nFileSizeHigh) << 32 | Data.nFileSizeLow;
  // 100-nanosecond intervals, in nanoseconds.
  Changed = (static_cast<long long>(Data.ftLastWriteTime.dwHighDateTime) << 32 | Data.ftLastWriteTime.dwLowDateTime) * 100;
  return true;
}

bool FileRemove(const char *Name) {
  std::string Host;
  return DosNameToHost(Name, false, Host) && DeleteFileW(LongPath(Host).c_str());
}

bool FileReplace(const char *From, const char *To) {
  std::string HostFrom, HostTo;
  if (!DosNameToHost(From, false, HostFrom) || !DosNameToHost(To, true, HostTo)) return false;
  // One step, and stored on the disk before it returns.
  return MoveFileExW(LongPath(HostFrom).c_str(), LongPath(HostTo).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
