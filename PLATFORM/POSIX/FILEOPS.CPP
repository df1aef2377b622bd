// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// Files by their DOS names: stamps, removal, replacement, locks.
#include "PLATFORM/FILEOPS.H"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/SYSTABLE.H"
#include "PLATFORM/TREE.H"
#include "STATE.H"

namespace {

// Has the new file Fd take the permission bits of the file Model, and its
// owner and group as far as this process may give them. False when the
// bits could not be set.
bool TakeAttributes(int Fd, const std::string &Model) {
  struct stat Old, New;
  if (SysLstat(Model.c_str(), &Old) != 0 || !S_ISREG(Old.st_mode)) return true;  // nothing to keep
  if (SysFstat(Fd, &New) != 0) return false;
  if (Old.st_uid != New.st_uid || Old.st_gid != New.st_gid) {
    // The owner only where the process may give it (root); the group where
    // the owner belongs to it. The bits come after: a change of owner
    // clears the set-id bits.
    if (SysFchown(Fd, Old.st_uid, Old.st_gid) != 0) (void)SysFchown(Fd, static_cast<uid_t>(-1), Old.st_gid);
  }
  return SysFchmod(Fd, Old.st_mode & 07777) == 0;
}

}  // namespace

bool FileStamp(const char *Name, long long &Size, long long &Changed) {
  std::string Host;
  struct stat St;
  if (!DosNameToHost(Name, false, Host) || SysStat(Host.c_str(), &St) != 0) return false;
  Size = St.st_size;
  // st_mtim is POSIX.1-2008 (macOS names it st_mtimespec).
  Changed = static_cast<long long>(St.st_mtim.tv_sec) * 1000000000LL + St.st_mtim.tv_nsec;
  return true;
}

bool FileState(const char *Name, TFileState &State) {
  std::string Host;
  struct stat St;
  if (!DosNameToHost(Name, false, Host) || SysStat(Host.c_str(), &St) != 0) return false;
  StateOfStat(St, State);
  return true;
}

bool FileIsRegular(const char *Name) {
  TFileState State;
  return FileState(Name, State) && State.Regular;
}

bool FileRemove(const char *Name) {
  std::string Host;
  return DosNameToHost(Name, false, Host) && SysUnlink(Host.c_str()) == 0;
}

bool FileRemovePlain(const char *Name) {
  std::string Host;
  if (!DosNameToHost(Name, false, Host)) return false;
  struct stat St;
  if (SysLstat(Host.c_str(), &St) != 0) return errno == ENOENT;
  if (!S_ISREG(St.st_mode)) return false;
  return SysUnlink(Host.c_str()) == 0 || errno == ENOENT;
}

bool FileReplace(const char *From, const char *To) {
  std::string HostFrom, HostTo;
  if (!DosNameToHost(From, false, HostFrom) || !DosNameToHost(To, true, HostTo)) return false;
  // The new file is taken by its descriptor, never through a link.
  int Fd = SysOpen(HostFrom.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(0));
  if (Fd < 0) return false;
  struct stat St;
  bool Ok = SysFstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && TakeAttributes(Fd, HostTo);
  SysClose(Fd);
  if (!Ok || SysRename(HostFrom.c_str(), HostTo.c_str()) != 0) return false;
  // The directory entry itself must reach the disk too.
  std::size_t Slash = HostTo.rfind('/');
  std::string Dir = Slash == std::string::npos ? "." : Slash == 0 ? "/" : HostTo.substr(0, Slash);
  int DirFd = SysOpen(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, static_cast<mode_t>(0));
  if (DirFd < 0) return true;  // renamed: all that can be done was done
  while (SysFsync(DirFd) != 0 && errno == EINTR) {
  }
  SysClose(DirFd);
  return true;
}

TFileLock FileLock(const char *Name, void (*Waiting)()) {
  std::string Host;
  if (!DosNameToHost(Name, true, Host)) return NO_FILE_LOCK;
  return TreeLock(Host, Waiting);
}

void FileUnlock(TFileLock Lock) {
  if (Lock == NO_FILE_LOCK) return;
  SysFlock(static_cast<int>(Lock), LOCK_UN);
  SysClose(static_cast<int>(Lock));
}
