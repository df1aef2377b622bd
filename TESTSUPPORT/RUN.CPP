#include "RUN.H"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/stat.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void ReadAll(int OutFd, int ErrFd, std::string &Out, std::string &Err) {
  pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
  int Open = (OutFd >= 0) + (ErrFd >= 0);
  if (OutFd < 0) Fds[0].fd = -1;
  if (ErrFd < 0) Fds[1].fd = -1;
  char Buf[65536];
  while (Open > 0) {
    if (poll(Fds, 2, 60000) <= 0) break;
    for (int I = 0; I < 2; ++I) {
      if (Fds[I].fd < 0 || !(Fds[I].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t N = read(Fds[I].fd, Buf, sizeof Buf);
      if (N > 0) {
        (I == 0 ? Out : Err).append(Buf, static_cast<std::size_t>(N));
      } else if (N < 0 && errno == EINTR) {
        continue;
      } else {
        Fds[I].fd = -1;  // end of output (EIO on a terminal whose child left)
        --Open;
      }
    }
  }
}

std::vector<std::string> BaseEnv(const TRunOptions &Options) {
  std::map<std::string, std::string> Env;
  for (const char *Name : {"PATH", "HOME", "KARVO_DRIVES"}) {
    const char *Value = std::getenv(Name);
    if (Value != nullptr) Env[Name] = Value;
  }
  for (const std::string &Name : Options.Unset) Env.erase(Name);
  for (const auto &Pair : Options.Env) Env[Pair.first] = Pair.second;
  std::vector<std::string> List;
  for (const auto &Pair : Env) List.push_back(Pair.first + "=" + Pair.second);
  return List;
}

}  // namespace

TRunResult RunProgram(const std::string &Path, const TRunOptions &Options) {
  std::vector<std::string> Env = BaseEnv(Options);
  int OutPipe[2], ErrPipe[2] = {-1, -1};
  int Master = -1, Slave = -1;
  if (pipe(OutPipe) != 0) std::abort();
  if (Options.StderrOnTerminal) {
    winsize Size{};
    Size.ws_row = 25;
    Size.ws_col = 80;
    termios Raw{};
    cfmakeraw(&Raw);  // the bytes exactly as the program wrote them
    if (openpty(&Master, &Slave, nullptr, &Raw, &Size) != 0) std::abort();
  } else if (pipe(ErrPipe) != 0) {
    std::abort();
  }
  pid_t Pid = fork();
  if (Pid == 0) {
    if (Options.StderrOnTerminal) {
      setsid();
      dup2(Slave, 2);
      dup2(Options.StdoutOnTerminal ? Slave : OutPipe[1], 1);
    } else {
      dup2(OutPipe[1], 1);
      dup2(ErrPipe[1], 2);
    }
    int Null = open("/dev/null", O_RDONLY);
    dup2(Null, 0);
    for (int Fd = 3; Fd < 1024; ++Fd) close(Fd);
    if (!Options.Cwd.empty() && chdir(Options.Cwd.c_str()) != 0) _exit(126);
    std::vector<char *> Argv, Envp;
    Argv.push_back(const_cast<char *>(Path.c_str()));
    for (const std::string &A : Options.Args) Argv.push_back(const_cast<char *>(A.c_str()));
    Argv.push_back(nullptr);
    for (const std::string &E : Env) Envp.push_back(const_cast<char *>(E.c_str()));
    Envp.push_back(nullptr);
    execve(Path.c_str(), Argv.data(), Envp.data());
    _exit(127);
  }
  close(OutPipe[1]);
  TRunResult Result;
  if (Options.StderrOnTerminal) {
    close(Slave);
    ReadAll(OutPipe[0], Master, Result.Out, Result.Err);
    close(Master);
  } else {
    close(ErrPipe[1]);
    ReadAll(OutPipe[0], ErrPipe[0], Result.Out, Result.Err);
    close(ErrPipe[0]);
  }
  close(OutPipe[0]);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
  return Result;
}

namespace {

std::vector<std::string> &ScratchDirs() {
  static std::vector<std::string> Dirs;
  return Dirs;
}

void RemoveTree(const std::string &Path) {
  std::string Command = "chmod -R u+rwx '" + Path + "' 2>/dev/null; rm -rf '" + Path + "'";
  if (std::system(Command.c_str()) != 0) {
    // left for the next build's clean-up
  }
}

pid_t Owner = 0;  // the process that made the folders; a forked child leaves them

void RemoveScratch() {
  if (getpid() != Owner || std::getenv("KARVO_KEEP_SCRATCH") != nullptr) return;
  for (const std::string &Dir : ScratchDirs()) RemoveTree(Dir);
}

}  // namespace

std::string MakeScratchDir(const std::string &Tag) {
  static bool Registered = false;
  if (!Registered) {
    ScratchDirs();  // built before the clean-up is registered, so it outlives it
    Owner = getpid();
    std::atexit(RemoveScratch);
    Registered = true;
  }
  std::string Base = KARVO_SCRATCH_ROOT;
  mkdir(Base.c_str(), 0777);
  std::string Templ = Base + "/" + Tag + "-XXXXXX";
  std::vector<char> Buf(Templ.begin(), Templ.end());
  Buf.push_back('\0');
  if (mkdtemp(Buf.data()) == nullptr) std::abort();
  ScratchDirs().push_back(Buf.data());
  return Buf.data();
}

void WriteFile(const std::string &Path, const std::string &Bytes) {
  std::ofstream F(Path, std::ios::binary | std::ios::trunc);
  F.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

std::string ReadFile(const std::string &Path) {
  std::ifstream F(Path, std::ios::binary);
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}

bool FileExists(const std::string &Path) {
  struct stat St;
  return lstat(Path.c_str(), &St) == 0;
}

void SetEnv(const char *Name, const char *Value) {
  if (Value != nullptr) setenv(Name, Value, 1);
  else unsetenv(Name);
}
