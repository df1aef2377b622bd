// The POSIX fault injector: replacements in the platform's table of system
// calls, installed before main from KARVO_FAULT (see SYSFAULTS.H): read,
// write, fsync, close, rename, lock, and delete. A file is known by the
// descriptor its open gave.
#include <cerrno>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/types.h>

#include "PLATFORM/SYSCALL.H"
#include "TESTSUPPORT/SYSFAULTS.H"

namespace {

std::string Call, Suffix;
std::set<int> Hit;  // the descriptors of the files named so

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

struct TInstall {
  TInstall() {
    if (!FaultWanted(Call, Suffix)) return;
    SysCallSet("open", reinterpret_cast<TSysCall>(Open));
    SysCallSet("read", reinterpret_cast<TSysCall>(Read));
    SysCallSet("write", reinterpret_cast<TSysCall>(Write));
    SysCallSet("fsync", reinterpret_cast<TSysCall>(Fsync));
    SysCallSet("close", reinterpret_cast<TSysCall>(Close));
    SysCallSet("rename", reinterpret_cast<TSysCall>(Rename));
    SysCallSet("flock", reinterpret_cast<TSysCall>(Flock));
    SysCallSet("unlink", reinterpret_cast<TSysCall>(Unlink));
    SysCallSet("unlinkat", reinterpret_cast<TSysCall>(UnlinkAt));
  }
} Install;

}  // namespace
