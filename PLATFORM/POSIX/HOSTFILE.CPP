#include "PLATFORM/HOSTFILE.H"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

THostFile HostOpen(const std::string &HostName, THostMode Mode) {
  int Flags = O_CLOEXEC;
  switch (Mode) {
    case HOST_READ: Flags |= O_RDONLY; break;
    case HOST_CREATE: Flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case HOST_APPEND: Flags |= O_RDWR | O_CREAT | O_APPEND; break;
  }
  int Fd = open(HostName.c_str(), Flags, 0666);
  if (Fd < 0) return NO_HOST_FILE;
  struct stat St;
  if (fstat(Fd, &St) != 0 || S_ISDIR(St.st_mode)) {
    close(Fd);
    return NO_HOST_FILE;
  }
  return Fd;
}

long HostRead(THostFile File, void *Buffer, std::size_t Size) {
  for (;;) {
    ssize_t N = read(static_cast<int>(File), Buffer, Size);
    if (N < 0 && errno == EINTR) continue;
    return static_cast<long>(N);
  }
}

long HostWrite(THostFile File, const void *Buffer, std::size_t Size) {
  for (;;) {
    ssize_t N = write(static_cast<int>(File), Buffer, Size);
    if (N < 0 && errno == EINTR) continue;
    return N > 0 ? static_cast<long>(N) : -1;
  }
}

bool HostSeek(THostFile File, long long Offset) {
  return lseek(static_cast<int>(File), static_cast<off_t>(Offset), SEEK_SET) >= 0;
}

bool HostSize(THostFile File, long long &Size) {
  struct stat St;
  if (fstat(static_cast<int>(File), &St) != 0) return false;
  Size = St.st_size;
  return true;
}

bool HostSync(THostFile File) {
  while (fsync(static_cast<int>(File)) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool HostClose(THostFile File) { return close(static_cast<int>(File)) == 0; }
