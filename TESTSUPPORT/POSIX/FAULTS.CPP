// Fault injection, preloaded into a program under test: KARVO_FAULT="call:suffix"
// makes every call of read, write, close, fsync or rename on a file whose
// path ends in suffix fail with an I/O error (write: a full disk), as a
// failing device would. Every other call goes through unchanged.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

bool Hits(const char *Call, const char *Path) {
  const char *Fault = std::getenv("KARVO_FAULT");
  if (Fault == nullptr || Path == nullptr) return false;
  const char *Colon = std::strchr(Fault, ':');
  if (Colon == nullptr || std::strncmp(Fault, Call, static_cast<std::size_t>(Colon - Fault)) != 0 ||
      std::strlen(Call) != static_cast<std::size_t>(Colon - Fault))
    return false;
  std::size_t Len = std::strlen(Path), SuffixLen = std::strlen(Colon + 1);
  return Len >= SuffixLen && std::strcmp(Path + Len - SuffixLen, Colon + 1) == 0;
}

bool HitsFd(const char *Call, int Fd) {
  if (std::getenv("KARVO_FAULT") == nullptr) return false;
  char Link[64], Path[4096];
  std::string Name = "/proc/self/fd/" + std::to_string(Fd);
  std::strncpy(Link, Name.c_str(), sizeof Link - 1);
  Link[sizeof Link - 1] = '\0';
  ssize_t N = readlink(Link, Path, sizeof Path - 1);
  if (N <= 0) return false;
  Path[N] = '\0';
  return Hits(Call, Path);
}

template <typename T>
T Next(const char *Name) {
  return reinterpret_cast<T>(dlsym(RTLD_NEXT, Name));
}

}  // namespace

extern "C" {

ssize_t read(int Fd, void *Buffer, size_t Size) {
  static auto Real = Next<ssize_t (*)(int, void *, size_t)>("read");
  if (HitsFd("read", Fd)) {
    errno = EIO;
    return -1;
  }
  return Real(Fd, Buffer, Size);
}

ssize_t write(int Fd, const void *Buffer, size_t Size) {
  static auto Real = Next<ssize_t (*)(int, const void *, size_t)>("write");
  if (HitsFd("write", Fd)) {
    errno = ENOSPC;
    return -1;
  }
  return Real(Fd, Buffer, Size);
}

int fsync(int Fd) {
  static auto Real = Next<int (*)(int)>("fsync");
  if (HitsFd("fsync", Fd)) {
    errno = EIO;
    return -1;
  }
  return Real(Fd);
}

int close(int Fd) {
  static auto Real = Next<int (*)(int)>("close");
  bool Fail = HitsFd("close", Fd);
  int Result = Real(Fd);  // the descriptor is gone either way, as on a real failure
  if (Fail) {
    errno = EIO;
    return -1;
  }
  return Result;
}

int rename(const char *From, const char *To) {
  static auto Real = Next<int (*)(const char *, const char *)>("rename");
  if (Hits("rename", From)) {
    errno = EIO;
    return -1;
  }
  return Real(From, To);
}

}  // extern "C"
