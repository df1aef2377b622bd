// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// Process services: environment, own path, clock, exits.
#include "PLATFORM/PROCESS.H"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PLATFORM/SYSTABLE.H"

#ifndef KARVO_PLATFORM_NAME
#define KARVO_PLATFORM_NAME "POSIX"
#endif

namespace {

double Now() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

// The program's start, taken before main.
const double Start = Now();

std::uint32_t Seed = 1;

char OwnPath[PATH_MAX + 1];

}  // namespace

void ProcessOpenStandardFiles() {
  for (int Fd = 0; Fd <= 2; ++Fd) {
    struct stat St;
    if (SysFstat(Fd, &St) == 0 || errno != EBADF) continue;
    // The lowest free descriptor is Fd itself: those below it are open.
    int Null = SysOpen("/dev/null", Fd == 0 ? O_RDONLY : O_WRONLY, static_cast<mode_t>(0));
    if (Null != Fd) _exit(1);
  }
}

const char *ProcessGetEnv(const char *Name) { return std::getenv(Name); }

const char *ProcessOwnPath(const char *Argv0) {
#if defined(__linux__)
  ssize_t Len = SysReadlink("/proc/self/exe", OwnPath, static_cast<size_t>(PATH_MAX));
  if (Len <= 0) return Argv0;
  OwnPath[Len] = '\0';
  return OwnPath;
#else
  // POSIX has no call for it; a port asks its own system here (sysctl
  // KERN_PROC_PATHNAME on FreeBSD, _NSGetExecutablePath on macOS). Until
  // then the path the program was started by.
  (void)OwnPath;
  return Argv0;
#endif
}

void ProcessSleep(int Milliseconds) {
  if (Milliseconds <= 0) return;
  timespec T{};
  T.tv_sec = Milliseconds / 1000;
  T.tv_nsec = static_cast<long>(Milliseconds % 1000) * 1000000L;
  nanosleep(&T, nullptr);
}

long ProcessClockTicks() { return static_cast<long>((Now() - Start) * 18.2); }

int ProcessRandom() {
  // The linear congruential generator of the DOS compilers' runtime.
  Seed = Seed * 22695477u + 1u;
  return static_cast<int>((Seed >> 16) & 0x7FFF);
}

bool ProcessCurrentDir(char *Buffer, std::size_t Size) {
  char Path[PATH_MAX + 1];
  if (SysGetcwd(Path, sizeof Path) == nullptr) return false;
  std::size_t Len = std::strlen(Path);
  if (Len + 1 > Size) return false;
  std::memcpy(Buffer, Path, Len + 1);
  return true;
}

void ProcessExit(int Code) { std::exit(Code); }

void ProcessImmediateExit(int Code) { _exit(Code); }

void ProcessIgnoreOutputSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

const char *ProcessPlatformName() { return KARVO_PLATFORM_NAME; }
