// Preloaded into treezap under test: KARVO_BREAK_AT="name" sends the
// process a user break (SIGINT) right after it opens a directory entry of
// that name, as a Ctrl-C typed at that moment of the walk would.
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

extern "C" int openat(int DirFd, const char *Name, int Flags, ...) {
  using TOpenAt = int (*)(int, const char *, int, ...);
  static TOpenAt Next = reinterpret_cast<TOpenAt>(dlsym(RTLD_NEXT, "openat"));
  mode_t Mode = 0;
  if (Flags & (O_CREAT | O_TMPFILE)) {
    va_list Args;
    va_start(Args, Flags);
    Mode = static_cast<mode_t>(va_arg(Args, int));
    va_end(Args);
  }
  int Fd = Next(DirFd, Name, Flags, Mode);
  const char *At = std::getenv("KARVO_BREAK_AT");
  if (At != nullptr && std::strcmp(Name, At) == 0) raise(SIGINT);
  return Fd;
}
