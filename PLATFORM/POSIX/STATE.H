// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// A file's state from what stat gives.
#ifndef PLATFORM_POSIX_STATE_H
#define PLATFORM_POSIX_STATE_H

#include <sys/stat.h>

#include "PLATFORM/FILESTATE.H"

inline void StateOfStat(const struct stat &St, TFileState &State) {
  State.Regular = S_ISREG(St.st_mode);
  State.Device = static_cast<unsigned long long>(St.st_dev);
  State.Inode = static_cast<unsigned long long>(St.st_ino);
  State.Links = static_cast<unsigned long>(St.st_nlink);
  State.Size = static_cast<long long>(St.st_size);
  // st_mtim and st_ctim are POSIX.1-2008.
  State.Modified = static_cast<long long>(St.st_mtim.tv_sec) * 1000000000LL + St.st_mtim.tv_nsec;
  State.Changed = static_cast<long long>(St.st_ctim.tv_sec) * 1000000000LL + St.st_ctim.tv_nsec;
}

#endif
