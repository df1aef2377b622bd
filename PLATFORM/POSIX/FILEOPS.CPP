#include "PLATFORM/FILEOPS.H"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PLATFORM/DOSNAME.H"

bool FileStamp(const char *Name, long long &Size, long long &Changed) {
  std::string Host;
  struct stat St;
  if (!DosNameToHost(Name, false, Host) || stat(Host.c_str(), &St) != 0) return false;
  Size = St.st_size;
  Changed = static_cast<long long>(St.st_mtim.tv_sec) * 1000000000LL + St.st_mtim.tv_nsec;
  return true;
}

bool FileRemove(const char *Name) {
  std::string Host;
  return DosNameToHost(Name, false, Host) && unlink(Host.c_str()) == 0;
}

bool FileReplace(const char *From, const char *To) {
  std::string HostFrom, HostTo;
  if (!DosNameToHost(From, false, HostFrom) || !DosNameToHost(To, true, HostTo)) return false;
  if (std::rename(HostFrom.c_str(), HostTo.c_str()) != 0) return false;
  // The directory entry itself must reach the disk too.
  std::size_t Slash = HostTo.rfind('/');
  std::string Dir = Slash == std::string::npos ? "." : Slash == 0 ? "/" : HostTo.substr(0, Slash);
  int Fd = open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return true;  // renamed: all that can be done was done
  while (fsync(Fd) != 0 && errno == EINTR) {
  }
  close(Fd);
  return true;
}
