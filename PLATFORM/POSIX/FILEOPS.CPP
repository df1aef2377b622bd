#include "PLATFORM/FILEOPS.H"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "PLATFORM/DOSNAME.H"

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
