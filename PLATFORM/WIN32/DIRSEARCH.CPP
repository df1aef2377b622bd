// The directory search of Windows. Each directory of the walk is held open
// without leave to delete it, so that it cannot be renamed or swapped for a
// junction while the walk works below it: the full paths used here always
// name what the search found. No reparse point (symbolic link, junction)
// is ever entered, and one is deleted as itself.
#include "PLATFORM/DIRSEARCH.H"

#include <string>
#include <windows.h>

#include "WIDE.H"

struct TDirSearch {
  HANDLE Held = INVALID_HANDLE_VALUE;  // the directory itself, kept in place
  std::wstring Path;                   // its full path, with the long-path prefix
  HANDLE Find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW Data;
  bool Started = false;
  std::string LastName;  // the name DirNext gave last, in UTF-8
  DWORD LastAttr = 0;
};

namespace {

const DWORD HOLD_SHARE = FILE_SHARE_READ | FILE_SHARE_WRITE;  // no FILE_SHARE_DELETE

TDirSearch *Hold(const std::wstring &Path) {
  HANDLE H = CreateFileW(Path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, HOLD_SHARE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (H == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION Info;
  if (!GetFileInformationByHandle(H, &Info) || !(Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(H);
    return nullptr;
  }
  TDirSearch *Dir = new TDirSearch;
  Dir->Held = H;
  Dir->Path = Path;
  return Dir;
}

std::wstring Child(TDirSearch *Dir, const char *Name) { return Dir->Path + L"\\" + Widen(Name); }

bool IsDotOrDotDot(const char *Name) {
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

}  // namespace

TDirSearch *DirOpenCurrent() {
  std::wstring Path = LongPath(".");
  while (Path.size() > 7 && Path.back() == L'\\') Path.pop_back();  // "\\?\C:\" stays
  return Hold(Path);
}

TDirSearch *DirOpenSub(TDirSearch *Parent, const char *Name) { return Hold(Child(Parent, Name)); }

void DirClose(TDirSearch *Dir) {
  if (Dir == nullptr) return;
  if (Dir->Find != INVALID_HANDLE_VALUE) FindClose(Dir->Find);
  CloseHandle(Dir->Held);
  delete Dir;
}

void DirRewind(TDirSearch *Dir) {
  if (Dir->Find != INVALID_HANDLE_VALUE) FindClose(Dir->Find);
  Dir->Find = INVALID_HANDLE_VALUE;
  Dir->Started = false;
  Dir->LastName.clear();
}

const char *DirNext(TDirSearch *Dir) {
  bool Got;
  if (!Dir->Started) {
    Dir->Started = true;
    Dir->Find = FindFirstFileW((Dir->Path + L"\\*").c_str(), &Dir->Data);
    Got = Dir->Find != INVALID_HANDLE_VALUE;
  } else {
    Got = Dir->Find != INVALID_HANDLE_VALUE && FindNextFileW(Dir->Find, &Dir->Data);
  }
  if (!Got) {
    Dir->LastName.clear();
    return nullptr;
  }
  Dir->LastName = Narrow(Dir->Data.cFileName);
  Dir->LastAttr = Dir->Data.dwFileAttributes;
  return Dir->LastName.c_str();
}

TEntryKind DirLastKind(TDirSearch *Dir) {
  bool Directory = (Dir->LastAttr & FILE_ATTRIBUTE_DIRECTORY) && !(Dir->LastAttr & FILE_ATTRIBUTE_REPARSE_POINT);
  return Directory ? KIND_DIRECTORY : KIND_OTHER;
}

std::uint8_t DirAttributes(TDirSearch *Dir, const char *Name) {
  if (IsDotOrDotDot(Name)) return FA_DIREC;
  DWORD Attr = GetFileAttributesW(Child(Dir, Name).c_str());  // a reparse point's own
  if (Attr == INVALID_FILE_ATTRIBUTES) return 0;
  return static_cast<std::uint8_t>(Attr & 0x3F);
}

bool DirCarries(TDirSearch *Dir, const char *Name, std::uint8_t Bits) {
  // What the search found, without asking again.
  if (Name == Dir->LastName.c_str() && !IsDotOrDotDot(Name)) return (Dir->LastAttr & 0x3F & Bits) != 0;
  return (DirAttributes(Dir, Name) & Bits) != 0;
}

bool DirDelete(TDirSearch *Dir, const char *Name) {
  // The entry itself (never what a reparse point leads to), tested and
  // deleted through one handle: what is tested is what goes.
  HANDLE H = CreateFileW(Child(Dir, Name).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (H == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION Info;
  bool Ok = GetFileInformationByHandle(H, &Info) != 0;
  DWORD Attr = Ok ? Info.dwFileAttributes : 0;
  bool Directory = (Attr & FILE_ATTRIBUTE_DIRECTORY) && !(Attr & FILE_ATTRIBUTE_REPARSE_POINT);
  if (Ok && !(Attr & (FILE_ATTRIBUTE_READONLY | FA_LABEL)) && !Directory) {
    FILE_DISPOSITION_INFO Disposition;
    Disposition.DeleteFile = TRUE;
    Ok = SetFileInformationByHandle(H, FileDispositionInfo, &Disposition, sizeof Disposition) != 0;
  } else {
    Ok = false;
  }
  CloseHandle(H);
  return Ok;
}
