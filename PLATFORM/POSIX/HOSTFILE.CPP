// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// Files by their host names, as file descriptors.
#include "PLATFORM/HOSTFILE.H"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PLATFORM/SYSTABLE.H"
#include "STATE.H"

THostFile HostOpen(const std::string &HostName, THostMode Mode, bool NoLink) {
  int Flags = O_CLOEXEC;
  bool Empty = false;
  switch (Mode) {
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    case HOST_READ: Flags |= O_RDONLY | O_NONBLOCK; break;
    case HOST_CREATE: Flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case HOST_APPEND: Flags |= O_RDWR | O_CREAT | O_APPEND; break;
    case HOST_NEW: Flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
  }
  if (NoLink) {
    Flags |= O_NOFOLLOW;
    // Emptied only once it is known to be the file of that name alone.
    if (Flags & O_TRUNC) {
      Flags &= ~O_TRUNC;
      Empty = true;
    }
  }
  int Fd = SysOpen(HostName.c_str(), Flags, static_cast<mode_t>(0666));
  if (Fd < 0) return NO_HOST_FILE;
  struct stat St;
  bool Ok = SysFstat(Fd, &St) == 0 && !S_ISDIR(St.st_mode);
  if (Ok && NoLink) Ok = S_ISREG(St.st_mode) && St.st_nlink == 1;
  if (Ok && Empty) Ok = SysFtruncate(Fd, static_cast<off_t>(0)) == 0;
  if (Ok && (Flags & O_NONBLOCK)) Ok = SysFcntl(Fd, F_SETFL, Flags & O_ACCMODE) == 0;
  if (!Ok) {
    SysClose(Fd);
    return NO_HOST_FILE;
  }
  return Fd;
}

long HostRead(THostFile File, void *Buffer, std::size_t Size) {
  for (;;) {
    ssize_t N = SysRead(static_cast<int>(File), Buffer, Size);
    if (N < 0 && errno == EINTR) continue;
    return static_cast<long>(N);
  }
}

long HostWrite(THostFile File, const void *Buffer, std::size_t Size) {
  for (;;) {
    ssize_t N = SysWrite(static_cast<int>(File), Buffer, Size);
    if (N < 0 && errno == EINTR) continue;
    return N > 0 ? static_cast<long>(N) : -1;
  }
}

bool HostSeek(THostFile File, long long Offset) {
  return SysLseek(static_cast<int>(File), static_cast<off_t>(Offset), SEEK_SET) >= 0;
}

bool HostSize(THostFile File, long long &Size) {
  struct stat St;
  if (SysFstat(static_cast<int>(File), &St) != 0) return false;
  Size = St.st_size;
  return true;
}

bool HostState(THostFile File, TFileState &State) {
  struct stat St;
  if (SysFstat(static_cast<int>(File), &St) != 0) return false;
  StateOfStat(St, State);
  return true;
}

bool HostSync(THostFile File) {
  while (SysFsync(static_cast<int>(File)) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool HostClose(THostFile File) { return SysClose(static_cast<int>(File)) == 0; }
