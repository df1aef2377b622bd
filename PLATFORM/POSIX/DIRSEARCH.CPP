// The directory search of Linux. It may assume what Linux gives: openat
// and the other calls relative to an open directory, statx with the mount
// of a file (the mount id, the root of a mount), extended attributes read
// without following a link (getxattrat, else through /proc/self/fd), and
// the device numbers of <sys/sysmacros.h>. Every system call goes through
// the platform's table (PLATFORM/SYSTABLE.H), so that a test can make any of
// them fail.
#if !defined(__linux__)
#error "This directory search is written for Linux (statx mounts, getxattrat, /proc/self/fd): another system needs its own mount test and its own reading of the Samba attributes"
#endif

#include "PLATFORM/DIRSEARCH.H"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>
#ifdef __NR_getxattrat
#include <linux/xattr.h>
#endif

#include "PLATFORM/SYSTABLE.H"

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
  // Where the walk found it: its parent (null for the start) and its name
  // there, its identity, and the full path the system gave it then (empty
  // when the system could not tell).
  TDirSearch *Parent = nullptr;
  std::string Name;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string Path;
  std::string FdLink;  // /proc/self/fd/N
  std::int64_t Checked = -1;  // when its place was last found right (monotonic ns)
  // The Samba value that DirCarries read last, of the entry LastName.
  int LastSamba = 0;
  const char *LastSambaName = nullptr;
};

namespace {

// Where the open directory Fd lies; false when the system cannot tell.
bool PlaceOf(int Fd, TPlace &Place) {
  struct statx Stx {};
  if (SysStatx(Fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MNT_ID, &Stx) == 0) {
    Place.Device = makedev(Stx.stx_dev_major, Stx.stx_dev_minor);
    Place.HasMountId = (Stx.stx_mask & STATX_MNT_ID) != 0;
    Place.MountId = Stx.stx_mnt_id;
    Place.MountRoot = (Stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (Stx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
  }
  struct stat St;  // a system without statx: the device alone
  if (SysFstatat(Fd, "", &St, AT_EMPTY_PATH) != 0) return false;
  Place.Device = St.st_dev;
  return true;
}

TDirSearch *Wrap(int Fd, const TPlace &Place) {
  if (Fd < 0) return nullptr;
  DIR *Stream = SysFdopendir(Fd);
  if (Stream == nullptr) {
    SysClose(Fd);
    return nullptr;
  }
  TDirSearch *Dir = new TDirSearch;
  Dir->Stream = Stream;
  Dir->Fd = dirfd(Stream);
  Dir->Place = Place;
  struct stat St;
  if (SysFstatat(Dir->Fd, "", &St, AT_EMPTY_PATH) == 0) {
    Dir->Device = St.st_dev;
    Dir->Inode = St.st_ino;
  }
  Dir->FdLink = "/proc/self/fd/" + std::to_string(Dir->Fd);
  return Dir;
}

// The full path the system has for the open directory Dir; empty when it
// cannot tell.
std::string CurrentPath(TDirSearch *Dir) {
  char Buffer[4096];
  ssize_t N = SysReadlink(Dir->FdLink.c_str(), Buffer, sizeof Buffer);
  if (N <= 0 || static_cast<std::size_t>(N) >= sizeof Buffer || Buffer[0] != '/') return std::string();
  return std::string(Buffer, static_cast<std::size_t>(N));
}

// True when Dir is still where the walk found it, up to the start: first
// the path the system has for it (one call), and where that differs (the
// start itself may have moved, or the system cannot tell), each level's
// name in its parent, which must still name the same directory.
std::int64_t Now() {
  timespec T;
  clock_gettime(CLOCK_MONOTONIC, &T);
  return static_cast<std::int64_t>(T.tv_sec) * 1000000000 + T.tv_nsec;
}

// Deletions follow one another within microseconds unless something waits
// (the console's reader, a pager): the place is looked at again once this
// much time has passed since it was last found right.
const std::int64_t PLACE_FRESH_NS = 1000000;  // 1 ms

bool LooksInPlace(TDirSearch *Dir) {
  if (!Dir->Path.empty() && CurrentPath(Dir) == Dir->Path) return true;
  for (TDirSearch *D = Dir; D->Parent != nullptr; D = D->Parent) {
    struct stat St;
    if (SysFstatat(D->Parent->Fd, D->Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0 || St.st_dev != D->Device ||
        St.st_ino != D->Inode)
      return false;
  }
  return true;
}

bool InPlace(TDirSearch *Dir) {
  if (Dir->Parent == nullptr) return true;
  std::int64_t Start = Now();
  if (Dir->Checked >= 0 && Start - Dir->Checked < PLACE_FRESH_NS) return true;
  if (!LooksInPlace(Dir)) return false;
  Dir->Checked = Start;
  return true;
}

bool IsDotOrDotDot(const char *Name) {
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

// The argument block of getxattrat, from the system headers where they
// have it.
#ifdef __NR_getxattrat
typedef struct xattr_args TXattrArgs;
#else
struct TXattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};
#endif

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
    long Got = SysGetxattrat(DirFd, Name, AT_SYMLINK_NOFOLLOW, Attr, &Args, sizeof Args);
    if (Got >= 0 || errno != ENOSYS) return Got;
    NoGetXattrAt = true;
  }
  std::string Path = "/proc/self/fd/" + std::to_string(DirFd) + "/" + Name;
  return SysLgetxattr(Path.c_str(), Attr, Value, Size);
}

const int SAMBA_NONE = -1;        // the entry has no Samba value
const int SAMBA_UNREADABLE = -2;  // it may have one, but it cannot be read

bool NoSuchAttribute(int Errno) { return Errno == ENODATA || Errno == ENOTSUP; }

std::uint32_t Little32(const unsigned char *P) {
  return static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
         static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}

// The DOS bits of a user.DOSATTRIB value, the NDR encoding of Samba's
// xattr_DosAttrib: a NUL-terminated hex text ("0x20"), then, aligned to 2,
// a 16-bit version and the union's own copy of it, then, aligned to 4, the
// version's info. Older servers write the text (and may write nothing
// else); newer ones an empty text and the info alone. The text decides when
// it holds "0x" and a hex digit; an empty one leaves it to the info:
//   0xFFFF, 1: the attribute word first;
//   2:         a flags word, then the attribute word;
//   3, 4, 5:   valid_flags, then the attribute word, there only when bit
//              0x1 of valid_flags says so.
// Anything else (another text, a version not known, a value cut short, an
// attribute word said not to be there) cannot be read.
int SambaValue(const unsigned char *Value, std::size_t Len) {
  std::size_t Text = 0;
  while (Text < Len && Value[Text] != 0) ++Text;
  if (Text > 0) {
    if (Text < 3 || Value[0] != '0' || (Value[1] != 'x' && Value[1] != 'X')) return SAMBA_UNREADABLE;
    if (!std::isxdigit(Value[2])) return SAMBA_UNREADABLE;
    unsigned Bits = 0;
    for (std::size_t I = 2; I < Text && std::isxdigit(Value[I]); ++I) {
      unsigned char C = static_cast<unsigned char>(std::tolower(Value[I]));
      Bits = (Bits << 4) | static_cast<unsigned>(C <= '9' ? C - '0' : C - 'a' + 10);
      Bits &= 0xFFFF;
    }
    return static_cast<int>(Bits);
  }
  if (Text == Len) return SAMBA_UNREADABLE;  // nothing at all, or no end to the text
  std::size_t At = (Text + 1 + 1) & ~static_cast<std::size_t>(1);
  if (Len < At + 4) return SAMBA_UNREADABLE;
  unsigned Version = Value[At] | static_cast<unsigned>(Value[At + 1]) << 8;
  unsigned Level = Value[At + 2] | static_cast<unsigned>(Value[At + 3]) << 8;
  if (Version != Level) return SAMBA_UNREADABLE;
  At = (At + 4 + 3) & ~static_cast<std::size_t>(3);
  std::size_t Word;  // the attribute word's place in the info
  bool Flagged = false;
  switch (Version) {
    case 0xFFFF:
    case 1: Word = 0; break;
    case 2: Word = 4; break;
    case 3:
    case 4:
    case 5: Word = 4; Flagged = true; break;
    default: return SAMBA_UNREADABLE;
  }
  if (Len < At + Word + 4) return SAMBA_UNREADABLE;
  if (Flagged && !(Little32(Value + At) & 0x1)) return SAMBA_UNREADABLE;
  return static_cast<int>(Little32(Value + At + Word) & 0xFFFF);
}

// The DOS bits that Samba keeps in user.DOSATTRIB, read whole whatever its
// length. A value that is there but cannot be read decides all the same, as
// one that the system refuses to give.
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
  return SambaValue(reinterpret_cast<const unsigned char *>(Value), static_cast<std::size_t>(Size));
}

}  // namespace

TDirSearch *DirOpenCurrent() {
  int Fd = SysOpenat(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  TPlace Place;
  if (Fd >= 0 && !PlaceOf(Fd, Place)) {
    SysClose(Fd);
    return nullptr;
  }
  TDirSearch *Dir = Wrap(Fd, Place);
  if (Dir != nullptr) Dir->Path = CurrentPath(Dir);
  return Dir;
}

const char *DirCurrentRefused() { return nullptr; }

TDirSearch *DirOpenSub(TDirSearch *Parent, const char *Name) {
  int Fd = SysOpenat(Parent->Fd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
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
  TDirSearch *Dir = Wrap(Fd, Place);
  if (Dir == nullptr) return nullptr;
  Dir->Parent = Parent;
  Dir->Name = Name;
  if (!Parent->Path.empty()) Dir->Path = (Parent->Path == "/" ? "" : Parent->Path) + "/" + Name;
  return Dir;
}

void DirClose(TDirSearch *Dir) {
  if (Dir == nullptr) return;
  SysClosedir(Dir->Stream);
  delete Dir;
}

void DirRewind(TDirSearch *Dir) {
  SysRewinddir(Dir->Stream);
  Dir->LastName = nullptr;
}

const char *DirNext(TDirSearch *Dir) {
  Dir->LastSambaName = nullptr;
  dirent *Entry = SysReaddir(Dir->Stream);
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
bool PlainAttributes(int DirFd, const char *Name, std::uint8_t &Attr, std::uint64_t *Size = nullptr) {
  struct stat St;
  if (SysFstatat(DirFd, Name, &St, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (Size != nullptr) *Size = static_cast<std::uint64_t>(St.st_size);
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
    Dir->LastSamba = Samba;
    Dir->LastSambaName = Name;
    if (Samba == SAMBA_NONE || Samba == SAMBA_UNREADABLE) return true;
    return (static_cast<unsigned>(Samba) & (FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_LABEL | FA_ARCH) & Bits) != 0;
  }
  return (DirAttributes(Dir, Name) & Bits) != 0;
}

bool DirDelete(TDirSearch *Dir, const char *Name) { return DirRemove(Dir, Name, false, nullptr) == REMOVAL_DONE; }

TRemoval DirRemove(TDirSearch *Dir, const char *Name, bool Trial, std::uint64_t *Size) {
  if (!InPlace(Dir)) return REMOVAL_MOVED;
  // The attributes as they are now, not as the search found them: the
  // entry may have changed while its path was shown. A Samba value tells
  // read-only (and volume label) alone; without one the permissions do.
  // A trial deletes nothing: the value that decided whether the entry was
  // shown, read an instant ago, stands for the moment of the deletion.
  int Samba = (Trial && Dir->LastSambaName != nullptr && std::strcmp(Name, Dir->LastSambaName) == 0)
                  ? Dir->LastSamba
                  : SambaAttributes(Dir->Fd, Name);
  if (Samba == SAMBA_UNREADABLE) return REMOVAL_UNREADABLE;
  if (Samba >= 0 && (Samba & FA_LABEL)) return REMOVAL_LABEL;
  if (Samba >= 0 && (Samba & FA_RDONLY)) return REMOVAL_READ_ONLY;
  // The kind and permissions: needed without a Samba value, and for a trial
  // or a size in any case (a real deletion with a Samba value leaves a
  // directory to the deletion's own refusal).
  std::uint8_t Attr = 0;
  if (Samba == SAMBA_NONE || Trial || Size != nullptr) {
    if (!PlainAttributes(Dir->Fd, Name, Attr, Size)) return REMOVAL_GONE;
    if (Attr & FA_DIREC) return REMOVAL_DIRECTORY;
    if (Samba == SAMBA_NONE && (Attr & FA_RDONLY)) return REMOVAL_READ_ONLY;
  }
  if (Trial) return REMOVAL_DONE;
  if (SysUnlinkat(Dir->Fd, Name, 0) == 0) return REMOVAL_DONE;
  switch (errno) {
    case ENOENT: return REMOVAL_GONE;
    case EISDIR: return REMOVAL_DIRECTORY;
    default: return REMOVAL_REFUSED;
  }
}

const char *DirCurrentGuard(std::string &Shown) {
  struct stat Here, Up;
  if (SysFstatat(AT_FDCWD, ".", &Here, 0) != 0) return nullptr;
  const char *Why = nullptr;
  if (SysFstatat(AT_FDCWD, "..", &Up, 0) == 0 && Up.st_dev == Here.st_dev && Up.st_ino == Here.st_ino) {
    Why = "root";
  } else {
    TDirSearch *Current = DirOpenCurrent();
    if (Current != nullptr && Current->Place.MountRoot) Why = "mount";
    else if (SysFstatat(AT_FDCWD, "..", &Up, 0) == 0 && Up.st_dev != Here.st_dev) Why = "mount";
    DirClose(Current);
  }
  if (Why == nullptr) {
    const char *Home = std::getenv("HOME");
    struct stat HomeSt;
    if (Home != nullptr && *Home != '\0' && SysStat(Home, &HomeSt) == 0 && HomeSt.st_dev == Here.st_dev &&
        HomeSt.st_ino == Here.st_ino)
      Why = "home";
  }
  if (Why == nullptr) return nullptr;
  char Buffer[4096];
  Shown = SysGetcwd(Buffer, sizeof Buffer) != nullptr ? Buffer : ".";
  return Why;
}
