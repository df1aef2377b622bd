// The directory search of Windows, the Windows form of openat: each
// directory of the walk is held open without leave to delete it (so that it
// cannot be renamed or swapped for a junction while the walk works below
// it), it is listed through that handle, and every entry is opened relative
// to it (NtOpenFile with a root directory), never by a path from the start.
// No reparse point (symbolic link, junction) is ever entered, and one is
// deleted as itself.
//
// An entry is deleted only when the handle that deletes it is the entry
// itself: the final path of the handle must be the final path that the
// directory had when it was opened, "\" and the entry's name. Where the
// system opens the target of a link although it was asked for the link
// itself (Wine with a link to a file), or where a directory of the path was
// moved away and a link put in its place (Wine lets a Linux process do so,
// and then deletes by the path it was given), the final path names another
// file, and nothing is deleted.
//
// Every system call goes through the platform's table (PLATFORM/SYSTABLE.H),
// so that a test can make any of them fail.
#include "PLATFORM/DIRSEARCH.H"

#include <string>
#include <vector>
#include <windows.h>

#include "PLATFORM/SYSTABLE.H"
#include "WIDE.H"

namespace {

// FILE_DIRECTORY_INFORMATION, one entry of a listing.
struct TDirectoryInformation {
  ULONG NextEntryOffset;
  ULONG FileIndex;
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime, EndOfFile, AllocationSize;
  ULONG FileAttributes;
  ULONG FileNameLength;  // bytes
  WCHAR FileName[1];
};

const ULONG OBJ_CASE_INSENSITIVE_ = 0x40;
const ULONG FILE_DIRECTORY_FILE_ = 0x1;
const ULONG FILE_SYNCHRONOUS_IO_NONALERT_ = 0x20;
const ULONG FILE_OPEN_FOR_BACKUP_INTENT_ = 0x4000;
const ULONG FILE_OPEN_REPARSE_POINT_ = 0x00200000;
const NTSTATUS STATUS_BUFFER_OVERFLOW_ = static_cast<NTSTATUS>(0x80000005);

HANDLE OpenExisting(const std::wstring &Path, DWORD Access, DWORD Share, DWORD Flags) {
  return SysCreateFileW(Path.c_str(), Access, Share, nullptr, OPEN_EXISTING, Flags, nullptr);
}

bool HandleInformation(HANDLE H, BY_HANDLE_FILE_INFORMATION &Info) {
  return SysGetFileInformationByHandle(H, &Info) != 0;
}

// The final path of an open handle, its volume in the NT form (a volume
// without a drive letter has one too); empty when the system cannot tell.
std::wstring FinalPath(HANDLE H) {
  std::wstring Path(512, L'\0');
  for (int Try = 0; Try < 3; ++Try) {
    DWORD N = SysGetFinalPathNameByHandleW(H, &Path[0], static_cast<DWORD>(Path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
    if (N == 0) return std::wstring();
    if (N < Path.size()) {
      Path.resize(N);
      return Path;
    }
    Path.resize(N + 1);
  }
  return std::wstring();
}

bool SetDeleteDisposition(HANDLE H) {
  FILE_DISPOSITION_INFO Disposition;
  Disposition.DeleteFile = TRUE;
  return SysSetFileInformationByHandle(H, FileDispositionInfo, &Disposition, sizeof Disposition) != 0;
}

}  // namespace

struct TDirSearch {
  HANDLE Held = INVALID_HANDLE_VALUE;  // the directory itself, kept in place and listed
  std::wstring Final;                  // its final path when it was opened
  std::vector<ULONGLONG> Listing;      // a block of entries (8-byte aligned)
  ULONG Next = 0;                      // the next entry's offset in the block; ~0: none left
  bool Restart = true;
  bool Done = false;
  std::wstring LastWide;  // the name DirNext gave last, as the system gave it
  std::string LastName;   // the same in UTF-8
  DWORD LastAttr = 0;
};

namespace {

const ULONG NO_ENTRY = ~0UL;
const DWORD HOLD_SHARE = FILE_SHARE_READ | FILE_SHARE_WRITE;  // no FILE_SHARE_DELETE
const DWORD HOLD_ACCESS = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

bool IsDotOrDotDot(const char *Name) {
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

// The entry Name of Dir in UTF-16: the system's own form of the entry that
// DirNext gave last, so that a name that UTF-8 cannot carry is still the
// entry found.
std::wstring WideName(TDirSearch *Dir, const char *Name) {
  if (!Dir->LastName.empty() && Dir->LastName == Name) return Dir->LastWide;
  return Widen(Name);
}

// Opens the entry Name of Dir, relative to the held handle: the entry
// itself, never what a reparse point leads to.
HANDLE OpenEntry(TDirSearch *Dir, const std::wstring &Name, ACCESS_MASK Access, ULONG Share, ULONG Options,
                 NTSTATUS *Why = nullptr) {
  if (Why != nullptr) *Why = 0;
  if (Name.empty() || Name.size() > 32767 || Name.find_first_of(L"\\/") != std::wstring::npos) return nullptr;
  UNICODE_STRING Unicode;
  Unicode.Buffer = const_cast<PWSTR>(Name.c_str());
  Unicode.Length = static_cast<USHORT>(Name.size() * sizeof(wchar_t));
  Unicode.MaximumLength = Unicode.Length;
  OBJECT_ATTRIBUTES Attributes{};
  Attributes.Length = sizeof Attributes;
  Attributes.RootDirectory = Dir->Held;
  Attributes.ObjectName = &Unicode;
  Attributes.Attributes = OBJ_CASE_INSENSITIVE_;
  IO_STATUS_BLOCK Io{};
  HANDLE H = nullptr;
  NTSTATUS Status = SysNtOpenFile(&H, Access | SYNCHRONIZE, &Attributes, &Io, Share,
                                  Options | FILE_OPEN_REPARSE_POINT_ | FILE_OPEN_FOR_BACKUP_INTENT_ |
                                      FILE_SYNCHRONOUS_IO_NONALERT_);
  if (Why != nullptr) *Why = Status;
  return Status >= 0 ? H : nullptr;
}

// True when the handle H, opened as the entry Name of Dir, is that entry:
// its final path is the directory's, "\" and the name.
bool IsTheEntry(TDirSearch *Dir, HANDLE H, const std::wstring &Name) {
  if (Dir->Final.empty()) return false;
  std::wstring Expected = Dir->Final;
  if (Expected.back() != L'\\') Expected += L'\\';
  return FinalPath(H) == Expected + Name;
}

bool IsPlainDirectory(DWORD Attr) {
  return (Attr & FILE_ATTRIBUTE_DIRECTORY) && !(Attr & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Takes an open directory handle in charge; null (and the handle closed)
// when it is not a plain directory.
TDirSearch *Hold(HANDLE H) {
  BY_HANDLE_FILE_INFORMATION Info;
  std::wstring Final;
  if (!HandleInformation(H, Info) || !IsPlainDirectory(Info.dwFileAttributes) || (Final = FinalPath(H)).empty()) {
    SysCloseHandle(H);
    return nullptr;
  }
  TDirSearch *Dir = new TDirSearch;
  Dir->Held = H;
  Dir->Final = Final;
  Dir->Listing.resize(8192);  // 64 KB
  return Dir;
}

}  // namespace

TDirSearch *DirOpenCurrent() {
  std::wstring Path = LongPath(".");
  while (Path.size() > 7 && Path.back() == L'\\') Path.pop_back();  // "\\?\C:\" stays
  HANDLE H = OpenExisting(Path, HOLD_ACCESS, HOLD_SHARE, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (H == INVALID_HANDLE_VALUE) return nullptr;
  return Hold(H);
}

namespace {

// Under Wine, true when the host's names reach the program whole: Wine
// turns them into UTF-16 by the host's locale, and outside a UTF-8 locale a
// character beyond ASCII is lost ("\xC3\x80" becomes "C"). Asked of Wine
// itself, with the name "/\xC3\xA9" (é), which must come back as é.
bool WineNamesAreWhole() {
  typedef WCHAR *(CDECL * TDosName)(const char *);
  TDosName DosName = reinterpret_cast<TDosName>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (DosName == nullptr) return true;  // no way to ask: as Windows
  WCHAR *Name = DosName("/\xC3\xA9");
  if (Name == nullptr) return false;
  std::size_t Len = wcslen(Name);
  bool Whole = Len >= 2 && Name[Len - 1] == 0x00E9 && Name[Len - 2] == L'\\';
  HeapFree(GetProcessHeap(), 0, Name);
  return Whole;
}

}  // namespace

const char *DirCurrentRefused() {
  if (NtdllProc("wine_get_version") == nullptr) return nullptr;
  if (!WineNamesAreWhole())
    return "Wine runs in a locale that is not UTF-8: the names it gives (and the filter) have lost their "
           "characters beyond ASCII, and another file could answer to them. Run it with LANG=C.UTF-8: "
           "nothing is deleted.";
  std::wstring Current(32768, L'\0'), Windows(32768, L'\0');
  DWORD C = SysGetCurrentDirectoryW(static_cast<DWORD>(Current.size()), &Current[0]);
  DWORD W = SysGetWindowsDirectoryW(&Windows[0], static_cast<UINT>(Windows.size()));
  if (C == 0 || W == 0 || C >= Current.size() || W >= Windows.size()) return nullptr;
  Current.resize(C);
  Windows.resize(W);
  while (!Current.empty() && Current.back() == L'\\') Current.pop_back();
  while (!Windows.empty() && Windows.back() == L'\\') Windows.pop_back();
  if (CompareStringOrdinal(Current.c_str(), -1, Windows.c_str(), -1, TRUE) != CSTR_EQUAL) return nullptr;
  return "The current directory is the Windows directory, where Wine starts a program whose own directory it "
         "cannot open (a path longer than 260 characters): nothing is deleted.";
}

TDirSearch *DirOpenSub(TDirSearch *Parent, const char *Name) {
  std::wstring Wide = WideName(Parent, Name);
  HANDLE H = OpenEntry(Parent, Wide, HOLD_ACCESS, HOLD_SHARE, FILE_DIRECTORY_FILE_);
  if (H == nullptr) return nullptr;
  if (!IsTheEntry(Parent, H, Wide)) {  // not where the walk stands
    SysCloseHandle(H);
    return nullptr;
  }
  return Hold(H);
}

void DirClose(TDirSearch *Dir) {
  if (Dir == nullptr) return;
  SysCloseHandle(Dir->Held);
  delete Dir;
}

void DirRewind(TDirSearch *Dir) {
  Dir->Restart = true;
  Dir->Done = false;
  Dir->Next = NO_ENTRY;
  Dir->LastName.clear();
  Dir->LastWide.clear();
}

const char *DirNext(TDirSearch *Dir) {
  Dir->LastName.clear();
  Dir->LastWide.clear();
  if (Dir->Restart) Dir->Next = NO_ENTRY;
  while (Dir->Next == NO_ENTRY) {
    if (Dir->Done) return nullptr;
    IO_STATUS_BLOCK Io{};
    ULONG Size = static_cast<ULONG>(Dir->Listing.size() * sizeof(ULONGLONG));
    NTSTATUS Status = SysNtQueryDirectoryFile(Dir->Held, nullptr, nullptr, nullptr, &Io, Dir->Listing.data(), Size,
                                              FileDirectoryInformation, FALSE, nullptr, Dir->Restart);
    Dir->Restart = false;
    // No more entries, or a failure: the search ends here.
    if (Status < 0 && Status != STATUS_BUFFER_OVERFLOW_) {
      Dir->Done = true;
      return nullptr;
    }
    if (Io.Information == 0) continue;
    Dir->Next = 0;
  }
  const unsigned char *Block = reinterpret_cast<const unsigned char *>(Dir->Listing.data());
  const TDirectoryInformation *Entry = reinterpret_cast<const TDirectoryInformation *>(Block + Dir->Next);
  Dir->LastWide.assign(Entry->FileName, Entry->FileNameLength / sizeof(WCHAR));
  Dir->LastAttr = Entry->FileAttributes;
  Dir->Next = Entry->NextEntryOffset == 0 ? NO_ENTRY : Dir->Next + Entry->NextEntryOffset;
  Dir->LastName = Narrow(Dir->LastWide);
  if (Dir->LastName.empty()) return DirNext(Dir);  // no name at all: nothing to show or open
  return Dir->LastName.c_str();
}

TEntryKind DirLastKind(TDirSearch *Dir) { return IsPlainDirectory(Dir->LastAttr) ? KIND_DIRECTORY : KIND_OTHER; }

std::uint8_t DirAttributes(TDirSearch *Dir, const char *Name) {
  if (IsDotOrDotDot(Name)) return FA_DIREC;
  HANDLE H = OpenEntry(Dir, WideName(Dir, Name), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (H == nullptr) return 0;
  BY_HANDLE_FILE_INFORMATION Info;
  bool Ok = HandleInformation(H, Info);
  SysCloseHandle(H);
  return Ok ? static_cast<std::uint8_t>(Info.dwFileAttributes & 0x3F) : 0;
}

bool DirCarries(TDirSearch *Dir, const char *Name, std::uint8_t Bits) {
  // What the search found, without asking again.
  if (Name == Dir->LastName.c_str() && !IsDotOrDotDot(Name)) return (Dir->LastAttr & 0x3F & Bits) != 0;
  return (DirAttributes(Dir, Name) & Bits) != 0;
}

bool DirDelete(TDirSearch *Dir, const char *Name) { return DirRemove(Dir, Name, false, nullptr) == REMOVAL_DONE; }

TRemoval DirRemove(TDirSearch *Dir, const char *Name, bool Trial, std::uint64_t *Size) {
  // The entry itself, tested and deleted through one handle: what is tested
  // is what goes.
  std::wstring Wide = WideName(Dir, Name);
  NTSTATUS Why = 0;
  HANDLE H = OpenEntry(Dir, Wide, (Trial ? 0 : DELETE) | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, &Why);
  if (H == nullptr) {
    const NTSTATUS NotFound = static_cast<NTSTATUS>(0xC0000034), PathNotFound = static_cast<NTSTATUS>(0xC000003A),
                   Invalid = static_cast<NTSTATUS>(0xC0000033);
    if (Why == 0 || Why == Invalid) return REMOVAL_NAME;
    if (Why == NotFound || Why == PathNotFound) return REMOVAL_GONE;
    return REMOVAL_REFUSED;
  }
  BY_HANDLE_FILE_INFORMATION Info;
  TRemoval Result = REMOVAL_DONE;
  if (!HandleInformation(H, Info)) Result = REMOVAL_UNREADABLE;
  else if (IsPlainDirectory(Info.dwFileAttributes)) Result = REMOVAL_DIRECTORY;
  else if (Info.dwFileAttributes & FA_LABEL) Result = REMOVAL_LABEL;
  else if (Info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) Result = REMOVAL_READ_ONLY;
  else if (!IsTheEntry(Dir, H, Wide))
    // The directory no longer where the walk found it (every directory of
    // its path counts), or a name that led to something else.
    Result = FinalPath(Dir->Held) != Dir->Final ? REMOVAL_MOVED : REMOVAL_ELSEWHERE;
  if (Result == REMOVAL_DONE && Size != nullptr)
    *Size = (static_cast<std::uint64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow;
  if (Result == REMOVAL_DONE && !Trial && !SetDeleteDisposition(H)) Result = REMOVAL_REFUSED;
  SysCloseHandle(H);
  return Result;
}

const char *DirCurrentGuard(std::string &Shown) {
  std::wstring Current(32768, L'\0');
  DWORD C = SysGetCurrentDirectoryW(static_cast<DWORD>(Current.size()), &Current[0]);
  if (C == 0 || C >= Current.size()) return nullptr;
  Current.resize(C);
  std::wstring Bare = Current;
  while (Bare.size() > 1 && (Bare.back() == L'\\' || Bare.back() == L'/')) Bare.pop_back();
  const char *Why = nullptr;
  // A drive's root ("C:"), or a share's ("\\server\share").
  if (Bare.size() == 2 && Bare[1] == L':') Why = "root";
  else if (Bare.size() > 2 && Bare[0] == L'\\' && Bare[1] == L'\\' && Bare.find(L'\\', 2) != std::wstring::npos &&
           Bare.find(L'\\', Bare.find(L'\\', 2) + 1) == std::wstring::npos)
    Why = "root";
  if (Why == nullptr) {
    // A volume mounted on a folder: the folder is the root of its volume.
    std::wstring Volume(32768, L'\0');
    if (GetVolumePathNameW(Current.c_str(), &Volume[0], static_cast<DWORD>(Volume.size()))) {
      Volume.resize(wcslen(Volume.c_str()));
      while (Volume.size() > 1 && Volume.back() == L'\\') Volume.pop_back();
      if (CompareStringOrdinal(Volume.c_str(), -1, Bare.c_str(), -1, TRUE) == CSTR_EQUAL) Why = "mount";
    }
  }
  if (Why == nullptr) {
    std::wstring Home(32768, L'\0');
    DWORD N = GetEnvironmentVariableW(L"USERPROFILE", &Home[0], static_cast<DWORD>(Home.size()));
    if (N > 0 && N < Home.size()) {
      Home.resize(N);
      while (Home.size() > 1 && (Home.back() == L'\\' || Home.back() == L'/')) Home.pop_back();
      if (CompareStringOrdinal(Home.c_str(), -1, Bare.c_str(), -1, TRUE) == CSTR_EQUAL) Why = "home";
    }
  }
  if (Why != nullptr) Shown = Narrow(Current);
  return Why;
}
