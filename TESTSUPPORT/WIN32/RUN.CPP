// Test support on Windows: child processes through CreateProcessW, scratch
// folders, the environment.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/RUN.H"

namespace {

// A path of the build (a POSIX one when built for Wine) as Windows names it.
std::string Native(const std::string &Path) { return !Path.empty() && Path[0] == '/' ? "Z:" + Path : Path; }

// One argument as the C runtime of the child splits its command line.
std::wstring Quote(const std::wstring &Arg) {
  if (!Arg.empty() && Arg.find_first_of(L" \t\"") == std::wstring::npos) return Arg;
  std::wstring Out = L"\"";
  std::size_t Backslashes = 0;
  for (wchar_t C : Arg) {
    if (C == L'\\') {
      ++Backslashes;
      continue;
    }
    Out.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
    Backslashes = 0;
    Out.push_back(C);
  }
  Out.append(Backslashes * 2, L'\\');
  return Out + L"\"";
}

// The environment block: this process's, with the options' changes.
std::wstring Environment(const TRunOptions &Options) {
  std::map<std::wstring, std::wstring> Env;
  wchar_t *Block = GetEnvironmentStringsW();
  for (wchar_t *P = Block; *P; P += wcslen(P) + 1) {
    std::wstring Entry = P;
    std::size_t Eq = Entry.find(L'=', 1);
    if (Eq != std::wstring::npos) Env[Entry.substr(0, Eq)] = Entry.substr(Eq + 1);
  }
  FreeEnvironmentStringsW(Block);
  for (const std::string &Name : Options.Unset) Env.erase(Widen(Name));
  for (const auto &Pair : Options.Env) Env[Widen(Pair.first)] = Widen(Pair.second);
  std::wstring Out;
  for (const auto &Pair : Env) Out += Pair.first + L"=" + Pair.second + L'\0';
  return Out + L'\0';
}

void Drain(HANDLE Read, std::string &Into) {
  char Buf[65536];
  DWORD N;
  while (ReadFile(Read, Buf, sizeof Buf, &N, nullptr) && N > 0) Into.append(Buf, N);
}

std::vector<std::string> &ScratchDirs() {
  static std::vector<std::string> Dirs;
  return Dirs;
}

void RemoveScratch() {
  if (std::getenv("KARVO_KEEP_SCRATCH") != nullptr) return;
  for (const std::string &Dir : ScratchDirs()) {
    // Without exceptions: a folder that cannot be gone through is left.
    std::error_code Ignored;
    std::filesystem::recursive_directory_iterator It(Dir, Ignored), End;
    for (; !Ignored && It != End; It.increment(Ignored)) SetFileAttributesW(It->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(Dir, Ignored);
  }
}

}  // namespace

TRunResult RunProgram(const std::string &Path, const TRunOptions &Options) {
  TRunResult Result;
  SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE OutRead, OutWrite, ErrRead, ErrWrite;
  CreatePipe(&OutRead, &OutWrite, &Inherit, 0);
  CreatePipe(&ErrRead, &ErrWrite, &Inherit, 0);
  SetHandleInformation(OutRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ErrRead, HANDLE_FLAG_INHERIT, 0);
  // A pipe whose reader has gone: its reading end closed before the start.
  if (Options.StdoutNoReader) {
    CloseHandle(OutRead);
    OutRead = nullptr;
  }
  if (Options.StderrNoReader) {
    CloseHandle(ErrRead);
    ErrRead = nullptr;
  }
  HANDLE Null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, OPEN_EXISTING, 0,
                            nullptr);
  STARTUPINFOW Start{};
  Start.cb = sizeof Start;
  Start.dwFlags = STARTF_USESTDHANDLES;
  Start.hStdInput = Null;
  Start.hStdOutput = OutWrite;
  Start.hStdError = ErrWrite;
  std::wstring Program = Widen(Native(Path));
  std::wstring Command = Quote(Program);
  for (const std::string &A : Options.Args) Command += L" " + Quote(Widen(A));
  std::wstring Env = Environment(Options);
  std::wstring Cwd = Widen(Native(Options.Cwd));
  PROCESS_INFORMATION Info{};
  BOOL Started = CreateProcessW(Program.c_str(), &Command[0], nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                &Env[0], Cwd.empty() ? nullptr : Cwd.c_str(), &Start, &Info);
  CloseHandle(OutWrite);
  CloseHandle(ErrWrite);
  CloseHandle(Null);
  if (Started) {
    std::thread ErrReader;
    if (ErrRead != nullptr) ErrReader = std::thread([&] { Drain(ErrRead, Result.Err); });
    if (OutRead != nullptr) Drain(OutRead, Result.Out);
    if (ErrReader.joinable()) ErrReader.join();
    WaitForSingleObject(Info.hProcess, INFINITE);
    DWORD Code = 0;
    GetExitCodeProcess(Info.hProcess, &Code);
    Result.ExitCode = static_cast<int>(Code);
    CloseHandle(Info.hProcess);
    CloseHandle(Info.hThread);
  }
  if (OutRead != nullptr) CloseHandle(OutRead);
  if (ErrRead != nullptr) CloseHandle(ErrRead);
  // Standard output in the form of the other systems: the C runtime's text
  // mode gives each line end as CR LF.
  std::string Lf;
  for (std::size_t I = 0; I < Result.Out.size(); ++I)
    if (!(Result.Out[I] == '\r' && I + 1 < Result.Out.size() && Result.Out[I + 1] == '\n')) Lf.push_back(Result.Out[I]);
  Result.Out = Lf;
  return Result;
}

std::string MakeScratchDir(const std::string &Tag) {
  static bool Registered = false;
  if (!Registered) {
    ScratchDirs();
    std::atexit(RemoveScratch);
    Registered = true;
  }
  static std::atomic<int> Serial{0};
  std::string Base = Native(KARVO_SCRATCH_ROOT);
  std::filesystem::create_directories(Widen(Base));
  for (;;) {
    std::string Dir = Base + "/" + Tag + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(Serial++);
    if (CreateDirectoryW(Widen(Dir).c_str(), nullptr)) {
      ScratchDirs().push_back(Dir);
      return Dir;
    }
  }
}

bool FileExists(const std::string &Path) {
  return GetFileAttributesW(Widen(Native(Path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDir(const std::string &Path) { return CreateDirectoryW(Widen(Native(Path)).c_str(), nullptr) != 0; }

void SetEnv(const char *Name, const char *Value) {
  _wputenv_s(Widen(Name).c_str(), Value != nullptr ? Widen(Value).c_str() : L"");
}

bool RemoveFile(const std::string &Path) { return DeleteFileW(Widen(Native(Path)).c_str()) != 0; }

bool SetModifiedTime(const std::string &Path, long Seconds) {
  HANDLE H = CreateFileW(Widen(Native(Path)).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (H == INVALID_HANDLE_VALUE) return false;
  FILETIME Now;
  GetSystemTimeAsFileTime(&Now);
  ULARGE_INTEGER T;
  T.LowPart = Now.dwLowDateTime;
  T.HighPart = Now.dwHighDateTime;
  T.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(Seconds) * 10000000LL);
  FILETIME When{T.LowPart, T.HighPart};
  bool Ok = SetFileTime(H, nullptr, nullptr, &When) != 0;
  CloseHandle(H);
  return Ok;
}
