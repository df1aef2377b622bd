#include "PLATFORM/PROCESS.H"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "WIDE.H"

#ifndef KARVO_PLATFORM_NAME
#define KARVO_PLATFORM_NAME "Windows"
#endif

namespace {

double Now() {
  static LARGE_INTEGER Frequency = [] {
    LARGE_INTEGER F;
    QueryPerformanceFrequency(&F);
    return F;
  }();
  LARGE_INTEGER T;
  QueryPerformanceCounter(&T);
  return static_cast<double>(T.QuadPart) / static_cast<double>(Frequency.QuadPart);
}

// The program's start, taken before main.
const double Start = Now();

std::uint32_t Seed = 1;

std::string OwnPath;

}  // namespace

void ProcessOpenStandardFiles() {
  // The system's standard handles, which the console and standard output
  // write to.
  const DWORD Which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int I = 0; I < 3; ++I) {
    HANDLE H = GetStdHandle(Which[I]);
    if (H != nullptr && H != INVALID_HANDLE_VALUE && (GetFileType(H) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR))
      continue;
    HANDLE Null = CreateFileW(L"NUL", I == 0 ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Null == INVALID_HANDLE_VALUE || !SetStdHandle(Which[I], Null)) _exit(1);
  }
  // The C runtime's descriptors 0 to 2, which a later _open would take.
  for (int Fd = 0; Fd <= 2; ++Fd) {
    if (_get_osfhandle(Fd) != static_cast<intptr_t>(-1) && _get_osfhandle(Fd) != static_cast<intptr_t>(-2)) continue;
    int Null = _open("NUL", Fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (Null < 0) _exit(1);
    if (Null != Fd) {
      if (_dup2(Null, Fd) != 0) _exit(1);
      _close(Null);
    }
  }
}

const char *ProcessGetEnv(const char *Name) {
  // The environment in UTF-8, each value kept for the life of the program.
  static std::map<std::string, std::string> Values;
  const wchar_t *Value = _wgetenv(Widen(Name).c_str());
  if (Value == nullptr) return nullptr;
  std::string Now = Narrow(Value);
  std::string &Kept = Values[Name];
  if (Kept != Now) Kept = Now;  // a value given before stays valid while it does not change
  return Kept.c_str();
}

const char *ProcessOwnPath(const char *Argv0) {
  std::wstring Path(32768, L'\0');
  DWORD N = GetModuleFileNameW(nullptr, &Path[0], static_cast<DWORD>(Path.size()));
  if (N == 0 || N >= Path.size()) return Argv0;
  Path.resize(N);
  OwnPath = Narrow(Path);
  return OwnPath.c_str();
}

void ProcessSleep(int Milliseconds) {
  if (Milliseconds > 0) Sleep(static_cast<DWORD>(Milliseconds));
}

long ProcessClockTicks() { return static_cast<long>((Now() - Start) * 18.2); }

int ProcessRandom() {
  // The linear congruential generator of the DOS compilers' runtime.
  Seed = Seed * 22695477u + 1u;
  return static_cast<int>((Seed >> 16) & 0x7FFF);
}

bool ProcessCurrentDir(char *Buffer, std::size_t Size) {
  std::wstring Path(32768, L'\0');
  DWORD N = GetCurrentDirectoryW(static_cast<DWORD>(Path.size()), &Path[0]);
  if (N == 0 || N >= Path.size()) return false;
  Path.resize(N);
  std::string Utf8 = Narrow(Path);
  if (Utf8.size() + 1 > Size) return false;
  std::memcpy(Buffer, Utf8.c_str(), Utf8.size() + 1);
  return true;
}

void ProcessExit(int Code) { std::exit(Code); }

void ProcessImmediateExit(int Code) { _exit(Code); }

void ProcessIgnoreOutputSignals() {
  // Windows has no signal for them: such a write simply fails.
}

const char *ProcessPlatformName() { return KARVO_PLATFORM_NAME; }
