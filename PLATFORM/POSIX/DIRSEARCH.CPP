#include "PLATFORM/DIRSEARCH.H"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

struct TDirSearch {
  DIR *Stream = nullptr;
  int Fd = -1;
  unsigned char LastType = DT_UNKNOWN;
};

namespace {

TDirSearch *Wrap(int Fd) {
  if (Fd < 0) return nullptr;
  DIR *Stream = fdopendir(Fd);
  if (Stream == nullptr) {
    close(Fd);
    return nullptr;
  }
  TDirSearch *Dir = new TDirSearch;
  Dir->Stream = Stream;
  Dir->Fd = dirfd(Stream);
  return Dir;
}

bool IsDotOrDotDot(const char *Name) {
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

// Reads the extended attribute Attr of the entry Name of the directory
// DirFd, without following a link: through getxattrat where the kernel has
// it (Linux 6.13), else through the directory's /proc/self/fd link.
ssize_t GetXattrAt(int DirFd, const char *Name, const char *Attr, char *Value, std::size_t Size) {
#if defined(__x86_64__) || defined(__aarch64__)
  static bool NoGetXattrAt = false;
  if (!NoGetXattrAt) {
    struct {
      std::uint64_t Value;
      std::uint32_t Size;
      std::uint32_t Flags;
    } Args = {reinterpret_cast<std::uintptr_t>(Value), static_cast<std::uint32_t>(Size), 0};
    const long GETXATTRAT = 464;  // the same number on both
    long Got = syscall(GETXATTRAT, DirFd, Name, AT_SYMLINK_NOFOLLOW, Attr, &Args, sizeof Args);
    if (Got >= 0 || errno != ENOSYS) return Got;
    NoGetXattrAt = true;
  }
#endif
  char Path[64 + 256];
  int Len = std::snprintf(Path, sizeof Path, "/proc/self/fd/%d/%s", DirFd, Name);
  if (Len < 0 || static_cast<std::size_t>(Len) >= sizeof Path) return -1;
  return lgetxattr(Path, Attr, Value, Size);
}

// The DOS bits that Samba keeps in user.DOSATTRIB ("0x" and hex digits);
// -1 when the entry has none.
int SambaAttributes(int DirFd, const char *Name) {
  char Value[64];
  ssize_t Size = GetXattrAt(DirFd, Name, "user.DOSATTRIB", Value, sizeof Value - 1);
  if (Size < 3) return -1;
  Value[Size] = '\0';
  if (Value[0] != '0' || (Value[1] != 'x' && Value[1] != 'X')) return -1;
  if (!std::isxdigit(static_cast<unsigned char>(Value[2]))) return -1;
  unsigned Bits = 0;
  for (const char *P = Value + 2; std::isxdigit(static_cast<unsigned char>(*P)); ++P) {
    unsigned char C = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(*P)));
    Bits = (Bits << 4) | static_cast<unsigned>(C <= '9' ? C - '0' : C - 'a' + 10);
    Bits &= 0xFFFF;
  }
  return static_cast<int>(Bits);
}

}  // namespace

TDirSearch *DirOpenCurrent() { return Wrap(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

TDirSearch *DirOpenSub(TDirSearch *Parent, const char *Name) {
  return Wrap(openat(Parent->Fd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

void DirClose(TDirSearch *Dir) {
  if (Dir == nullptr) return;
  closedir(Dir->Stream);
  delete Dir;
}

void DirRewind(TDirSearch *Dir) { rewinddir(Dir->Stream); }

const char *DirNext(TDirSearch *Dir) {
  dirent *Entry = readdir(Dir->Stream);
  if (Entry == nullptr) return nullptr;
  Dir->LastType = Entry->d_type;
  return Entry->d_name;
}

TEntryKind DirLastKind(TDirSearch *Dir) {
  if (Dir->LastType == DT_UNKNOWN) return KIND_UNKNOWN;
  return Dir->LastType == DT_DIR ? KIND_DIRECTORY : KIND_OTHER;
}

std::uint8_t DirAttributes(TDirSearch *Dir, const char *Name) {
  if (IsDotOrDotDot(Name)) return FA_DIREC;
  struct stat St;
  if (fstatat(Dir->Fd, Name, &St, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  std::uint8_t Attr = 0;
  if (S_ISDIR(St.st_mode)) Attr |= FA_DIREC;
  if (S_ISREG(St.st_mode) || S_ISLNK(St.st_mode)) Attr |= FA_ARCH;
  if (S_ISCHR(St.st_mode) || S_ISBLK(St.st_mode) || S_ISFIFO(St.st_mode) || S_ISSOCK(St.st_mode))
    Attr |= FA_SYSTEM;
  if ((St.st_mode & S_IWUSR) == 0) Attr |= FA_RDONLY;
  if (Name[0] == '.') Attr |= FA_HIDDEN;
  int Samba = SambaAttributes(Dir->Fd, Name);
  if (Samba >= 0) {
    const unsigned Kept = FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_ARCH;
    Attr = static_cast<std::uint8_t>((Attr & ~Kept) | (static_cast<unsigned>(Samba) & Kept));
  }
  return Attr;
}

bool DirDelete(TDirSearch *Dir, const char *Name, std::uint8_t Attr) {
  if (Attr & (FA_RDONLY | FA_DIREC | FA_LABEL)) return false;
  return unlinkat(Dir->Fd, Name, 0) == 0;
}
