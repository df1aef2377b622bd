// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// The calls the POSIX half makes for files, folders and the console, one line
// each (see PLATFORM/SYSTABLE.H). To add one: a line here, and its uses call
// SysName(...) instead of the system; a test finds it by its "name".
#ifndef PLATFORM_POSIX_SYSCALLS_H
#define PLATFORM_POSIX_SYSCALLS_H

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <cerrno>
#include <cstddef>
#include <sys/syscall.h>
#include <sys/xattr.h>

// getxattrat (Linux 6.13) has no C library function yet: the system call
// itself, where its number is known for this architecture (ENOSYS
// elsewhere, as from a kernel without it).
inline long LinuxGetxattrat(int Dir, const char *Path, unsigned Flags, const char *Name, void *Args,
                            std::size_t ArgsSize) {
#if defined(__NR_getxattrat)
  return syscall(__NR_getxattrat, Dir, Path, Flags, Name, Args, ArgsSize);
#elif defined(__x86_64__) || defined(__aarch64__)
  return syscall(464, Dir, Path, Flags, Name, Args, ArgsSize);
#else
  (void)Dir, (void)Path, (void)Flags, (void)Name, (void)Args, (void)ArgsSize;
  errno = ENOSYS;
  return -1;
#endif
}

// The calls that Linux alone has: a file's mount, extended attributes.
#define SYSCALLS_OF_LINUX(X)                                                                    \
  X(Statx, "statx", int, (int Dir, const char *Path, int Flags, unsigned Mask, struct statx *Stx), \
    statx(Dir, Path, Flags, Mask, Stx))                                                         \
  X(Lgetxattr, "lgetxattr", ssize_t, (const char *Path, const char *Name, void *Value, size_t Size), \
    lgetxattr(Path, Name, Value, Size))                                                         \
  X(Getxattrat, "getxattrat", long,                                                             \
    (int Dir, const char *Path, unsigned Flags, const char *Name, void *Args, size_t ArgsSize),  \
    LinuxGetxattrat(Dir, Path, Flags, Name, Args, ArgsSize))                                    \
  X(Renameat2, "renameat2", int, (int FromDir, const char *From, int ToDir, const char *To, unsigned Flags), \
    renameat2(FromDir, From, ToDir, To, Flags))
#else
#define SYSCALLS_OF_LINUX(X)
#endif

#define SYSCALLS_OF_SYSTEM(X)                                                                   \
  X(Open, "open", int, (const char *Path, int Flags, mode_t Mode), open(Path, Flags, Mode))    \
  X(Close, "close", int, (int Fd), close(Fd))                                                  \
  X(Read, "read", ssize_t, (int Fd, void *Buffer, size_t Size), read(Fd, Buffer, Size))        \
  X(Write, "write", ssize_t, (int Fd, const void *Buffer, size_t Size), write(Fd, Buffer, Size)) \
  X(Lseek, "lseek", off_t, (int Fd, off_t Offset, int Whence), lseek(Fd, Offset, Whence))      \
  X(Fstat, "fstat", int, (int Fd, struct stat *St), fstat(Fd, St))                             \
  X(Stat, "stat", int, (const char *Path, struct stat *St), stat(Path, St))                    \
  X(Lstat, "lstat", int, (const char *Path, struct stat *St), lstat(Path, St))                 \
  X(Fsync, "fsync", int, (int Fd), fsync(Fd))                                                  \
  X(Ftruncate, "ftruncate", int, (int Fd, off_t Size), ftruncate(Fd, Size))                    \
  X(Fcntl, "fcntl", int, (int Fd, int Command, int Arg), fcntl(Fd, Command, Arg))              \
  X(Rename, "rename", int, (const char *From, const char *To), rename(From, To))               \
  X(Unlink, "unlink", int, (const char *Path), unlink(Path))                                   \
  X(Mkdir, "mkdir", int, (const char *Path, mode_t Mode), mkdir(Path, Mode))                   \
  X(Rmdir, "rmdir", int, (const char *Path), rmdir(Path))                                      \
  X(Realpath, "realpath", char *, (const char *Path, char *Resolved), realpath(Path, Resolved)) \
  X(Opendir, "opendir", DIR *, (const char *Path), opendir(Path))                              \
  X(Readdir, "readdir", struct dirent *, (DIR * Dir), readdir(Dir))                            \
  X(Closedir, "closedir", int, (DIR * Dir), closedir(Dir))                                     \
  X(Openat, "openat", int, (int Dir, const char *Path, int Flags, mode_t Mode), openat(Dir, Path, Flags, Mode)) \
  X(Fdopendir, "fdopendir", DIR *, (int Fd), fdopendir(Fd))                                    \
  X(Rewinddir, "rewinddir", void, (DIR * Dir), rewinddir(Dir))                                 \
  X(Fstatat, "fstatat", int, (int Dir, const char *Path, struct stat *St, int Flags), fstatat(Dir, Path, St, Flags)) \
  X(Unlinkat, "unlinkat", int, (int Dir, const char *Path, int Flags), unlinkat(Dir, Path, Flags)) \
  SYSCALLS_OF_LINUX(X)                                                                         \
  X(Flock, "flock", int, (int Fd, int Operation), flock(Fd, Operation))                        \
  X(Fchmod, "fchmod", int, (int Fd, mode_t Mode), fchmod(Fd, Mode))                            \
  X(Fchown, "fchown", int, (int Fd, uid_t Owner, gid_t Group), fchown(Fd, Owner, Group))       \
  X(Isatty, "isatty", int, (int Fd), isatty(Fd))                                               \
  X(Getcwd, "getcwd", char *, (char *Buffer, size_t Size), getcwd(Buffer, Size))               \
  X(Readlink, "readlink", ssize_t, (const char *Path, char *Buffer, size_t Size), readlink(Path, Buffer, Size))

#endif
