// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// Folders written whole and put in place: Windows has no exchange of two
// folders in one step, so the caller switches them with two renames (see
// TREE_EXCHANGE_SUPPORTED) and finishes or undoes a half-done switch.
#include "PLATFORM/TREE.H"

#include "PLATFORM/SYSTABLE.H"
#include "PLATFORM/WIN32/WIDE.H"

const bool TREE_EXCHANGE_SUPPORTED = false;

namespace {

const DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsSlash(char C) { return C == '/' || C == '\\'; }

}  // namespace

void TreeSplit(const std::string &Name, std::string &Folder, std::string &Last) {
  std::string N = Name;
  while (N.size() > 1 && IsSlash(N.back()) && !(N.size() == 3 && N[1] == ':')) N.pop_back();
  std::size_t Slash = N.find_last_of("/\\");
  if (Slash == std::string::npos) {
    Folder = ".";
    Last = N;
  } else {
    Folder = N.substr(0, Slash == 0 || (Slash == 2 && N[1] == ':') ? Slash + 1 : Slash);
    Last = N.substr(Slash + 1);
  }
}

bool TreeFullName(const std::string &Name, std::string &Full) {
  if (Name.empty()) return false;
  std::wstring Wide = Widen(Name);
  wchar_t Buffer[32768];
  DWORD N = SysGetFullPathNameW(Wide.c_str(), static_cast<DWORD>(32768), Buffer, static_cast<LPWSTR *>(nullptr));
  if (N == 0 || N >= 32768) return false;
  Full = Narrow(std::wstring(Buffer, N));
  std::string Folder, Last;
  TreeSplit(Full, Folder, Last);
  if (Last.empty()) return TreeKind(Full) == TREE_FOLDER;
  return TreeKind(Folder) == TREE_FOLDER;
}

TTreeKind TreeKind(const std::string &Name) {
  DWORD A = SysGetFileAttributesW(LongPath(Name).c_str());
  if (A == INVALID_FILE_ATTRIBUTES) {
    DWORD E = GetLastError();
    return E == ERROR_FILE_NOT_FOUND || E == ERROR_PATH_NOT_FOUND ? TREE_NONE : TREE_OTHER;
  }
  if (A & FILE_ATTRIBUTE_REPARSE_POINT) return TREE_OTHER;
  return (A & FILE_ATTRIBUTE_DIRECTORY) ? TREE_FOLDER : TREE_FILE;
}

bool TreeMakeFolder(const std::string &Name) {
  return SysCreateDirectoryW(LongPath(Name).c_str(), static_cast<LPSECURITY_ATTRIBUTES>(nullptr)) != 0;
}

bool TreeWriteFile(const std::string &Name, const std::string &Bytes) {
  return TreeWriteFile(Name, Bytes.data(), Bytes.size());
}

bool TreeWriteFile(const std::string &Name, const char *Bytes, std::size_t Size) {
  std::wstring Wide = LongPath(Name);
  HANDLE H = SysCreateFileW(Wide.c_str(), static_cast<DWORD>(GENERIC_WRITE), static_cast<DWORD>(0),
                            static_cast<LPSECURITY_ATTRIBUTES>(nullptr), static_cast<DWORD>(CREATE_NEW),
                            static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT),
                            static_cast<HANDLE>(nullptr));
  if (H == INVALID_HANDLE_VALUE) return false;
  bool Ok = true;
  for (std::size_t Done = 0; Ok && Done < Size;) {
    DWORD Part = static_cast<DWORD>(Size - Done > (1u << 30) ? (1u << 30) : Size - Done), Got = 0;
    Ok = SysWriteFile(H, static_cast<LPCVOID>(Bytes + Done), Part, &Got, static_cast<LPOVERLAPPED>(nullptr)) &&
         Got > 0;
    Done += Got;
  }
  Ok = Ok && SysFlushFileBuffers(H);
  Ok = SysCloseHandle(H) && Ok;
  if (!Ok) SysDeleteFileW(Wide.c_str());
  return Ok;
}

bool TreeReadFile(const std::string &Name, std::string &Bytes, std::size_t Max) {
  HANDLE H = SysCreateFileW(LongPath(Name).c_str(), static_cast<DWORD>(GENERIC_READ), SHARE_ALL,
                            static_cast<LPSECURITY_ATTRIBUTES>(nullptr), static_cast<DWORD>(OPEN_EXISTING),
                            static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT),
                            static_cast<HANDLE>(nullptr));
  if (H == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION Info;
  bool Ok = SysGetFileInformationByHandle(H, &Info) &&
            !(Info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
            Info.nFileSizeHigh == 0 && Info.nFileSizeLow <= Max;
  Bytes.clear();
  char Block[16384];
  while (Ok) {
    DWORD Got = 0;
    Ok = SysReadFile(H, static_cast<LPVOID>(Block), static_cast<DWORD>(sizeof Block), &Got,
                     static_cast<LPOVERLAPPED>(nullptr)) != 0;
    if (!Ok || Got == 0) break;
    Bytes.append(Block, Got);
    Ok = Bytes.size() <= Max;
  }
  SysCloseHandle(H);
  return Ok;
}

bool TreeList(const std::string &Name, std::vector<std::string> &Names) {
  Names.clear();
  if (TreeKind(Name) != TREE_FOLDER) return false;
  WIN32_FIND_DATAW Data;
  std::wstring Pattern = LongPath(Name) + L"\\*";
  HANDLE Find = SysFindFirstFileW(Pattern.c_str(), &Data);
  if (Find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool Ok = true;
  do {
    std::string N = Narrow(Data.cFileName);
    if (N != "." && N != "..") Names.push_back(N);
  } while (SysFindNextFileW(Find, &Data));
  Ok = GetLastError() == ERROR_NO_MORE_FILES;
  SysFindClose(Find);
  return Ok;
}

bool TreeRemoveFile(const std::string &Name) {
  std::wstring Wide = LongPath(Name);
  DWORD A = SysGetFileAttributesW(Wide.c_str());
  if (A == INVALID_FILE_ATTRIBUTES) {
    DWORD E = GetLastError();
    return E == ERROR_FILE_NOT_FOUND || E == ERROR_PATH_NOT_FOUND;
  }
  // A link to a folder is removed as the folder entry it is; a folder stays.
  if (A & FILE_ATTRIBUTE_DIRECTORY)
    return (A & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && SysRemoveDirectoryW(Wide.c_str()) != 0;
  return SysDeleteFileW(Wide.c_str()) != 0;
}

bool TreeRemoveFolder(const std::string &Name) { return SysRemoveDirectoryW(LongPath(Name).c_str()) != 0; }

bool TreeRename(const std::string &From, const std::string &To) {
  return SysMoveFileExW(LongPath(From).c_str(), LongPath(To).c_str(), static_cast<DWORD>(MOVEFILE_WRITE_THROUGH)) != 0;
}

bool TreeReplace(const std::string &From, const std::string &To) {
  return SysMoveFileExW(LongPath(From).c_str(), LongPath(To).c_str(),
                        static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) != 0;
}

bool TreeExchange(const std::string &, const std::string &) { return false; }

bool TreeSyncFolder(const std::string &) {
  // Renames are written through (MOVEFILE_WRITE_THROUGH); a folder's
  // handle cannot be flushed.
  return true;
}

TFileLock TreeLock(const std::string &Host, void (*Waiting)()) {
  std::wstring Wide = LongPath(Host);
  const DWORD Share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const DWORD Flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE H = SysCreateFileW(Wide.c_str(), static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE), Share,
                            static_cast<LPSECURITY_ATTRIBUTES>(nullptr), static_cast<DWORD>(OPEN_ALWAYS), Flags,
                            static_cast<HANDLE>(nullptr));
  if (H == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    H = SysCreateFileW(Wide.c_str(), static_cast<DWORD>(GENERIC_READ), Share, static_cast<LPSECURITY_ATTRIBUTES>(nullptr),
                       static_cast<DWORD>(OPEN_EXISTING), Flags, static_cast<HANDLE>(nullptr));
  if (H == INVALID_HANDLE_VALUE) return NO_FILE_LOCK;
  BY_HANDLE_FILE_INFORMATION Info;
  // A second name of the file (a hard link) would make whatever ends up
  // writing to the lock file write to that other file too.
  bool Ok = SysGetFileInformationByHandle(H, &Info) &&
            !(Info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
            Info.nNumberOfLinks == 1;
  OVERLAPPED Ov{};
  if (Ok && !SysLockFileEx(H, static_cast<DWORD>(LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY), static_cast<DWORD>(0),
                           static_cast<DWORD>(1), static_cast<DWORD>(0), &Ov)) {
    Ok = GetLastError() == ERROR_LOCK_VIOLATION;
    if (Ok && Waiting != nullptr) Waiting();
    Ov = OVERLAPPED{};
    Ok = Ok && SysLockFileEx(H, static_cast<DWORD>(LOCKFILE_EXCLUSIVE_LOCK), static_cast<DWORD>(0), static_cast<DWORD>(1),
                             static_cast<DWORD>(0), &Ov);
  }
  if (!Ok) {
    SysCloseHandle(H);
    return NO_FILE_LOCK;
  }
  return reinterpret_cast<TFileLock>(H);
}
