#include "PLATFORM/DIRSEARCH.H"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <string>
#include <unistd.h>
#include <vector>
#ifdef __NR_getxattrat
#include <linux/xattr.h>
#endif

#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

// Where an open directory lies: its device and, where the system tells,
// its mount.
struct TPlace {
  dev_t Device = 0;
  std::uint64_t MountId = 0;
  bool HasMountId = false;
  bool MountRoot = false;  // the root of a mount, as far as the system tells
};

struct TDirSearch {
  DIR *Stream = nullptr;
  int Fd = -1;
  TPlace Place;
  unsigned char LastType = DT_UNKNOWN;
  const char *LastName = nullptr;  // the name DirNext gave last
};

namespace {

// The system calls of the search, each in one place.
int SysOpenAt(int DirFd, const char *Name, int Flags) { return openat(DirFd, Name, Flags); }
int SysClose(int Fd) { return close(Fd); }
int SysFstatAt(int DirFd, const char *Name, struct stat *St, int Flags) { return fstatat(DirFd, Name, St, Flags); }
int SysStatx(int Fd, unsigned Mask, struct statx *Stx) { return statx(Fd, "", AT_EMPTY_PATH, Mask, Stx); }
int SysUnlinkAt(int DirFd, const char *Name) { return unlinkat(DirFd, Name, 0); }
ssize_t SysLGetXattr(const char *Path, const char *Attr, char *Value, std::size_t Size) {
  return lgetxattr(Path, Attr, Value, Size);
}
DIR *SysFdOpenDir(int Fd) { return fdopendir(Fd); }
dirent *SysReadDir(DIR *Stream) { return readdir(Stream); }
void SysRewindDir(DIR *Stream) { rewinddir(Stream); }
int SysCloseDir(DIR *Stream) { return closedir(Stream); }

// Where the open directory Fd lies; false when the system cannot tell.
bool PlaceOf(int Fd, TPlace &Place) {
  struct statx Stx {};
  if (SysStatx(Fd, STATX_TYPE | STATX_MNT_ID, &Stx) == 0) {
    Place.Device = makedev(Stx.stx_dev_major, Stx.stx_dev_minor);
    Place.HasMountId = (Stx.stx_mask & STATX_MNT_ID) != 0;
    Place.MountId = Stx.stx_mnt_id;
    Place.MountRoot = (Stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (Stx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
  }
  struct stat St;  // a system without statx: the device alone
  if (SysFstatAt(Fd, "", &St, AT_EMPTY_PATH) != 0) return false;
  Place.Device = St.st_dev;
  return true;
}

TDirSearch *Wrap(int Fd, const TPlace &Place) {
  if (Fd < 0) return nullptr;
  DIR *Stream = SysFdOpenDir(Fd);
  if (Stream == nullptr) {
    SysClose(Fd);
    return nullptr;
  }
  TDirSearch *Dir = new TDirSearch;
  Dir->Stream = Stream;
  Dir->Fd = dirfd(Stream);
  Dir->Place = Place;
  return Dir;
}

bool IsDotOrDotDot(const char *Name) {
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

// getxattrat and its argument block, from the system headers where they
// have them; the same number on every architecture otherwise.
#ifdef __NR_getxattrat
const long GETXATTRAT = __NR_getxattrat;
typedef struct xattr_args TXattrArgs;
#else
const long GETXATTRAT = 464;
struct TXattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};
#endif

// getxattrat, where its number is known for this architecture.
long SysGetXattrAt(int DirFd, const char *Name, const char *Attr, void *Args, std::size_t ArgsSize) {
#if defined(__NR_getxattrat) || defined(__x86_64__) || defined(__aarch64__)
  return syscall(GETXATTRAT, DirFd, Name, AT_SYMLINK_NOFOLLOW, Attr, Args, ArgsSize);
#else
  (void)DirFd, (void)Name, (void)Attr, (void)Args, (void)ArgsSize;
  errno = ENOSYS;
  return -1;
#endif
}

// Reads the extended attribute Attr of the entry Name of the directory
// DirFd, without following a link: through getxattrat where the kernel has
// it (Linux 6.13), else through the directory's /proc/self/fd link. Size 0
// asks for the value's size.
ssize_t GetXattrAt(int DirFd, const char *Name, const char *Attr, char *Value, std::size_t Size) {
  static bool NoGetXattrAt = false;
  if (!NoGetXattrAt) {
    TXattrArgs Args{};
    Args.value = reinterpret_cast<std::uintptr_t>(Value);
    Args.size = static_cast<std::uint32_t>(Size);
    long Got = SysGetXattrAt(DirFd, Name, Attr, &Args, sizeof Args);
    if (Got >= 0 || errno != ENOSYS) return Got;
    NoGetXattrAt = true;
  }
  std::string Path = "/proc/self/fd/" + std::to_string(DirFd) + "/" + Name;
  return SysLGetXattr(Path.c_str(), Attr, Value, Size);
}

const int SAMBA_NONE = -1;        // the entry has no Samba value
const int SAMBA_UNREADABLE = -2;  // it may have one, but it cannot be read

bool NoSuchAttribute(int Errno) { return Errno == ENODATA || Errno == ENOTSUP; }

// The DOS bits that Samba keeps in user.DOSATTRIB: the text "0x" and hex
// digits at its start, whatever follows (Samba stores a NUL and a binary
// block after it). A value that is there but does not begin so cannot be
// read: it decides all the same, as one that the system refuses to give.
int SambaAttributes(int DirFd, const char *Name) {
  char Small[256];
  std::vector<char> Large;
  char *Value = Small;
  std::size_t Room = sizeof Small;
  ssize_t Size = -1;
  for (int Try = 0; Try < 4; ++Try) {
    Size = GetXattrAt(DirFd, Name, "user.DOSATTRIB", Value, Room);
    if (Size >= 0) break;
    if (NoSuchAttribute(errno)) return SAMBA_NONE;
    if (errno != ERANGE) return SAMBA_UNREADABLE;
    // Longer than the buffer: ask for its size, and read it again (it may
    // have grown in between).
    ssize_t Need = GetXattrAt(DirFd, Name, "user.DOSATTRIB", nullptr, 0);
    if (Need < 0) return NoSuchAttribute(errno) ? SAMBA_NONE : SAMBA_UNREADABLE;
    Large.resize(static_cast<std::size_t>(Need) + 64);
    Value = Large.data();
    Room = Large.size();
  }
  if (Size < 0) return SAMBA_UNREADABLE;
  std::size_t Len = static_cast<std::size_t>(Size);
  if (Len < 3 || Value[0] != '0' || (Value[1] != 'x' && Value[1] != 'X')) return SAMBA_UNREADABLE;
  if (!std::isxdigit(static_cast<unsigned char>(Value[2]))) return SAMBA_UNREADABLE;
  unsigned Bits = 0;
  for (std::size_t I = 2; I < Len && std::isxdigit(static_cast<unsigned char>(Value[I])); ++I) {
    unsigned char C = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(Value[I])));
    Bits = (Bits << 4) | static_cast<unsigned>(C <= '9' ? C - '0' : C - 'a' + 10);
    Bits &= 0xFFFF;
  }
  return static_cast<int>(Bits);
}

}  // namespace

TDirSearch *DirOpenCurrent() {
  int Fd = SysOpenAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  TPlace Place;
  if (Fd >= 0 && !PlaceOf(Fd, Place)) {
    SysClose(Fd);
    return nullptr;
  }
  return Wrap(Fd, Place);
}

const char *DirCurrentRefused() { return nullptr; }

TDirSearch *DirOpenSub(TDirSearch *Parent, const char *Name) {
  int Fd = SysOpenAt(Parent->Fd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return nullptr;
  // The directory as opened, not as named: the root of another mount (a
  // device of its own, or a bind mount of the same one) is never entered,
  // nor one that cannot be placed.
  TPlace Place;
  bool OtherMount = !PlaceOf(Fd, Place) || Place.MountRoot || Place.Device != Parent->Place.Device ||
                    (Place.HasMountId && Parent->Place.HasMountId && Place.MountId != Parent->Place.MountId);
  if (OtherMount) {
    SysClose(Fd);
    return nullptr;
  }
  return Wrap(Fd, Place);
}

void DirClose(TDirSearch *Dir) {
  if (Dir == nullptr) return;
  SysCloseDir(Dir->Stream);
  delete Dir;
}

void DirRewind(TDirSearch *Dir) {
  SysRewindDir(Dir->Stream);
  Dir->LastName = nullptr;
}

const char *DirNext(TDirSearch *Dir) {
  dirent *Entry = SysReadDir(Dir->Stream);
  if (Entry == nullptr) {
    Dir->LastName = nullptr;
    return nullptr;
  }
  Dir->LastType = Entry->d_type;
  Dir->LastName = Entry->d_name;
  return Entry->d_name;
}

TEntryKind DirLastKind(TDirSearch *Dir) {
  if (Dir->LastType == DT_UNKNOWN) return KIND_UNKNOWN;
  return Dir->LastType == DT_DIR ? KIND_DIRECTORY : KIND_OTHER;
}

namespace {

// The bits that the entry's kind, permissions and name give; false when
// the entry is gone.
bool PlainAttributes(int DirFd, const char *Name, std::uint8_t &Attr) {
  struct stat St;
  if (SysFstatAt(DirFd, Name, &St, AT_SYMLINK_NOFOLLOW) != 0) return false;
  Attr = 0;
  if (S_ISDIR(St.st_mode)) Attr |= FA_DIREC;
  if (S_ISREG(St.st_mode) || S_ISLNK(St.st_mode)) Attr |= FA_ARCH;
  if (S_ISCHR(St.st_mode) || S_ISBLK(St.st_mode) || S_ISFIFO(St.st_mode) || S_ISSOCK(St.st_mode))
    Attr |= FA_SYSTEM;
  if ((St.st_mode & S_IWUSR) == 0) Attr |= FA_RDONLY;
  if (Name[0] == '.') Attr |= FA_HIDDEN;
  return true;
}

}  // namespace

std::uint8_t DirAttributes(TDirSearch *Dir, const char *Name) {
  if (IsDotOrDotDot(Name)) return FA_DIREC;
  std::uint8_t Attr;
  if (!PlainAttributes(Dir->Fd, Name, Attr)) return 0;
  int Samba = SambaAttributes(Dir->Fd, Name);
  if (Samba == SAMBA_UNREADABLE) return static_cast<std::uint8_t>(Attr | FA_RDONLY);
  if (Samba >= 0) {
    const unsigned Kept = FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_LABEL | FA_ARCH;
    Attr = static_cast<std::uint8_t>((Attr & ~Kept) | (static_cast<unsigned>(Samba) & Kept));
  }
  return Attr;
}

bool DirCarries(TDirSearch *Dir, const char *Name, std::uint8_t Bits) {
  // A regular file (the search said so) has the archive bit unless its
  // Samba value says otherwise: only that value needs a look.
  if (Dir->LastType == DT_REG && Name == Dir->LastName && (Bits & FA_ARCH)) {
    int Samba = SambaAttributes(Dir->Fd, Name);
    if (Samba == SAMBA_NONE || Samba == SAMBA_UNREADABLE) return true;
    return (static_cast<unsigned>(Samba) & (FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_LABEL | FA_ARCH) & Bits) != 0;
  }
  return (DirAttributes(Dir, Name) & Bits) != 0;
}

bool DirDelete(TDirSearch *Dir, const char *Name) {
  // The attributes as they are now, not as the search found them: the
  // entry may have changed while its path was shown. A Samba value tells
  // read-only (and volume label) alone; without one the permissions do. A
  // directory is refused by the deletion itself.
  int Samba = SambaAttributes(Dir->Fd, Name);
  if (Samba == SAMBA_UNREADABLE || (Samba >= 0 && (Samba & (FA_RDONLY | FA_LABEL)))) return false;
  std::uint8_t Attr = 0;
  if (Samba == SAMBA_NONE && (!PlainAttributes(Dir->Fd, Name, Attr) || (Attr & (FA_RDONLY | FA_DIREC | FA_LABEL))))
    return false;
  return SysUnlinkAt(Dir->Fd, Name) == 0;
}
