// The POSIX fault injector: replacements in the platform's table of system
// calls, installed before main from KARVO_FAULT (see SYSFAULTS.H): read,
// write, fsync, close, rename, lock, and delete; for the directory search
// also list (the listing of a folder so named fails) and attributes (the
// kind, permissions and extended attributes of an entry so named cannot be
// read). A file is known by the descriptor its open gave, a folder's
// listing by the stream made from that descriptor.
#include <cerrno>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "PLATFORM/SYSCALL.H"
#include "TESTSUPPORT/SYSFAULTS.H"

namespace {

std::string Call, Suffix;
std::set<int> Hit;        // the descriptors of the files named so
std::set<DIR *> HitDirs;  // the streams of the folders named so

template <typename T>
T Default(const char *Name) {
  return reinterpret_cast<T>(SysCallDefault(Name));
}

bool Fails(const char *What, int Fd) { return Call == What && Hit.count(Fd) != 0; }

int Open(const char *Path, int Flags, mode_t Mode) {
  int Fd = Default<int (*)(const char *, int, mode_t)>("open")(Path, Flags, Mode);
  if (Fd >= 0 && FaultNameHits(Path, Suffix)) Hit.insert(Fd);
  return Fd;
}

ssize_t Read(int Fd, void *Buffer, size_t Size) {
  if (Fails("read", Fd)) return errno = EIO, -1;
  return Default<ssize_t (*)(int, void *, size_t)>("read")(Fd, Buffer, Size);
}

ssize_t Write(int Fd, const void *Buffer, size_t Size) {
  if (Fails("write", Fd)) return errno = ENOSPC, -1;
  return Default<ssize_t (*)(int, const void *, size_t)>("write")(Fd, Buffer, Size);
}

int Fsync(int Fd) {
  if (Fails("fsync", Fd)) return errno = EIO, -1;
  return Default<int (*)(int)>("fsync")(Fd);
}

int Close(int Fd) {
  bool Fail = Fails("close", Fd);
  Hit.erase(Fd);
  int Result = Default<int (*)(int)>("close")(Fd);  // the descriptor goes either way
  if (Fail) return errno = EIO, -1;
  return Result;
}

int Rename(const char *From, const char *To) {
  if (Call == "rename" && FaultNameHits(From, Suffix)) return errno = EIO, -1;
  return Default<int (*)(const char *, const char *)>("rename")(From, To);
}

#if defined(__linux__)
int Renameat2(int FromDir, const char *From, int ToDir, const char *To, unsigned Flags) {
  if (Call == "rename" && FaultNameHits(From, Suffix)) return errno = EIO, -1;
  return Default<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(FromDir, From, ToDir, To,
                                                                                      Flags);
}
#endif

int Flock(int Fd, int Operation) {
  if (Fails("lock", Fd) && !(Operation & LOCK_UN)) return errno = ENOLCK, -1;
  return Default<int (*)(int, int)>("flock")(Fd, Operation);
}

// The deletion of a file, by name or below a folder's descriptor. The table
// has the calls a platform file makes through it; a call it lacks is left
// alone.
int Unlink(const char *Path) {
  if (Call == "delete" && FaultNameHits(Path, Suffix)) return errno = EIO, -1;
  return Default<int (*)(const char *)>("unlink")(Path);
}

int UnlinkAt(int Dir, const char *Path, int Flags) {
  if (Call == "delete" && FaultNameHits(Path, Suffix)) return errno = EIO, -1;
  return Default<int (*)(int, const char *, int)>("unlinkat")(Dir, Path, Flags);
}

// The directory search: a folder opened below another, its listing, and
// the attributes of its entries.
int OpenAt(int Dir, const char *Path, int Flags, mode_t Mode) {
  int Fd = Default<int (*)(int, const char *, int, mode_t)>("openat")(Dir, Path, Flags, Mode);
  if (Fd >= 0 && FaultNameHits(Path, Suffix)) Hit.insert(Fd);
  return Fd;
}

DIR *FdOpenDir(int Fd) {
  DIR *Stream = Default<DIR *(*)(int)>("fdopendir")(Fd);
  if (Stream != nullptr && Hit.count(Fd) != 0) HitDirs.insert(Stream);
  return Stream;
}

dirent *ReadDir(DIR *Stream) {
  if (Call == "list" && HitDirs.count(Stream) != 0) return errno = EIO, nullptr;
  return Default<dirent *(*)(DIR *)>("readdir")(Stream);
}

int CloseDir(DIR *Stream) {
  Hit.erase(dirfd(Stream));  // the stream closes its descriptor
  HitDirs.erase(Stream);
  return Default<int (*)(DIR *)>("closedir")(Stream);
}

bool AttributesFail(const char *Path) { return Call == "attributes" && FaultNameHits(Path, Suffix); }

int FstatAt(int Dir, const char *Path, struct stat *St, int Flags) {
  if (AttributesFail(Path)) return errno = EIO, -1;
  return Default<int (*)(int, const char *, struct stat *, int)>("fstatat")(Dir, Path, St, Flags);
}

ssize_t LGetXattr(const char *Path, const char *Name, void *Value, size_t Size) {
  if (AttributesFail(Path)) return errno = EIO, -1;
  return Default<ssize_t (*)(const char *, const char *, void *, size_t)>("lgetxattr")(Path, Name, Value, Size);
}

long GetXattrAt(int Dir, const char *Path, unsigned Flags, const char *Name, void *Args, size_t ArgsSize) {
  if (AttributesFail(Path)) return errno = EIO, -1;
  return Default<long (*)(int, const char *, unsigned, const char *, void *, size_t)>("getxattrat")(Dir, Path, Flags,
                                                                                                   Name, Args, ArgsSize);
}

struct TInstall {
  TInstall() {
    if (!FaultWanted(Call, Suffix)) return;
    SysCallSet("open", reinterpret_cast<TSysCall>(Open));
    SysCallSet("read", reinterpret_cast<TSysCall>(Read));
    SysCallSet("write", reinterpret_cast<TSysCall>(Write));
    SysCallSet("fsync", reinterpret_cast<TSysCall>(Fsync));
    SysCallSet("close", reinterpret_cast<TSysCall>(Close));
    SysCallSet("rename", reinterpret_cast<TSysCall>(Rename));
#if defined(__linux__)
    SysCallSet("renameat2", reinterpret_cast<TSysCall>(Renameat2));
#endif
    SysCallSet("flock", reinterpret_cast<TSysCall>(Flock));
    SysCallSet("unlink", reinterpret_cast<TSysCall>(Unlink));
    SysCallSet("unlinkat", reinterpret_cast<TSysCall>(UnlinkAt));
    SysCallSet("openat", reinterpret_cast<TSysCall>(OpenAt));
    SysCallSet("fdopendir", reinterpret_cast<TSysCall>(FdOpenDir));
    SysCallSet("readdir", reinterpret_cast<TSysCall>(ReadDir));
    SysCallSet("closedir", reinterpret_cast<TSysCall>(CloseDir));
    SysCallSet("fstatat", reinterpret_cast<TSysCall>(FstatAt));
    SysCallSet("lgetxattr", reinterpret_cast<TSysCall>(LGetXattr));
    SysCallSet("getxattrat", reinterpret_cast<TSysCall>(GetXattrAt));
  }
} Install;

}  // namespace
