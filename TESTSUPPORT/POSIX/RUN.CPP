#include "TESTSUPPORT/RUN.H"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <fcntl.h>
#include <fstream>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/syscall.h>
#include <termios.h>
#include <sys/wait.h>
#include <grp.h>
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

// A pipe whose reading end is already closed.
int PipeWithoutReader() {
  int P[2];
  if (pipe(P) != 0) std::abort();
  close(P[0]);
  return P[1];
}

// In a child, just before exec: the limits and refusals the options ask for.
void ApplyLimits(const TRunOptions &Options) {
  if (Options.Umask >= 0) umask(static_cast<mode_t>(Options.Umask));
  if (Options.Group >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(Options.Group)) != 0)) _exit(123);
  if (Options.User >= 0 && setuid(static_cast<uid_t>(Options.User)) != 0) _exit(123);
  if (Options.FileSizeLimit >= 0) {
    rlimit Limit{static_cast<rlim_t>(Options.FileSizeLimit), static_cast<rlim_t>(Options.FileSizeLimit)};
    if (setrlimit(RLIMIT_FSIZE, &Limit) != 0) _exit(125);
  }
  if (Options.DenyXattrReads) {
#if defined(__x86_64__)
    const unsigned Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const unsigned Arch = AUDIT_ARCH_AARCH64;
#else
    _exit(124);
#endif
    const unsigned Denied[] = {
#ifdef SYS_getxattr
        SYS_getxattr,
#endif
        SYS_lgetxattr, SYS_fgetxattr, 464 /* getxattrat */};
    std::vector<sock_filter> Prog;
    Prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    Prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0));
    Prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    Prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    const unsigned char N = static_cast<unsigned char>(sizeof Denied / sizeof Denied[0]);
    for (unsigned char I = 0; I < N; ++I)
      Prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Denied[I], static_cast<unsigned char>(N - I), 0));
    Prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    Prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)));
    sock_fprog Filter{static_cast<unsigned short>(Prog.size()), Prog.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(124);
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Filter) != 0) _exit(124);
  }
}

void Exec(const std::string &Path, const TRunOptions &Options) {
  std::vector<std::string> Env = BaseEnv(Options);
  for (int Fd = 3; Fd < 1024; ++Fd) close(Fd);
  if (!Options.Cwd.empty() && chdir(Options.Cwd.c_str()) != 0) _exit(126);
  std::vector<char *> Argv, Envp;
  Argv.push_back(const_cast<char *>(Path.c_str()));
  for (const std::string &A : Options.Args) Argv.push_back(const_cast<char *>(A.c_str()));
  Argv.push_back(nullptr);
  for (const std::string &E : Env) Envp.push_back(const_cast<char *>(E.c_str()));
  Envp.push_back(nullptr);
  ApplyLimits(Options);
  execve(Path.c_str(), Argv.data(), Envp.data());
  _exit(127);
}

}  // namespace

TRunResult RunProgram(const std::string &Path, const TRunOptions &Options) {
  int OutPipe[2], ErrPipe[2] = {-1, -1};
  int Master = -1, Slave = -1;
  // The terminal, when there is one: standard error's (and standard
  // output's too, with StdoutOnTerminal), or standard output's alone.
  bool Terminal = Options.StderrOnTerminal || Options.StdoutOnTerminal;
  bool ErrOnTerminal = Options.StderrOnTerminal;
  bool OutOnTerminal = Options.StdoutOnTerminal;
  if (pipe(OutPipe) != 0) std::abort();
  if (Terminal) {
    winsize Size{};
    Size.ws_row = 25;
    Size.ws_col = 80;
    termios Raw{};
    cfmakeraw(&Raw);  // the bytes exactly as the program wrote them
    if (openpty(&Master, &Slave, nullptr, &Raw, &Size) != 0) std::abort();
  }
  if (!ErrOnTerminal && pipe(ErrPipe) != 0) std::abort();
  pid_t Pid = fork();
  if (Pid == 0) {
    if (Terminal) setsid();
    dup2(OutOnTerminal ? Slave : OutPipe[1], 1);
    dup2(ErrOnTerminal ? Slave : ErrPipe[1], 2);
    if (Options.StdoutNoReader) dup2(PipeWithoutReader(), 1);
    if (Options.StderrNoReader) dup2(PipeWithoutReader(), 2);
    if (!Options.StdoutFile.empty()) dup2(open(Options.StdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), 1);
    int Null = open("/dev/null", O_RDONLY);
    dup2(Null, 0);
    Exec(Path, Options);
  }
  close(OutPipe[1]);
  if (ErrPipe[1] >= 0) close(ErrPipe[1]);
  if (Slave >= 0) close(Slave);
  TRunResult Result;
  // With both on the terminal, what it shows is in Err.
  if (ErrOnTerminal) ReadAll(OutPipe[0], Master, Result.Out, Result.Err);
  else if (OutOnTerminal) ReadAll(Master, ErrPipe[0], Result.Out, Result.Err);
  else ReadAll(OutPipe[0], ErrPipe[0], Result.Out, Result.Err);
  if (Master >= 0) close(Master);
  if (ErrPipe[0] >= 0) close(ErrPipe[0]);
  close(OutPipe[0]);
  int Status = 0;
  waitpid(Pid, &Status, 0);
  if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
  return Result;
}

int StartProgram(const std::string &Path, const TRunOptions &Options, int &OutFd) {
  int P[2];
  if (pipe(P) != 0) std::abort();
  pid_t Pid = fork();
  if (Pid == 0) {
    int Null = open("/dev/null", O_RDWR);
    dup2(P[1], 1);
    dup2(Null, 2);
    dup2(Null, 0);
    Exec(Path, Options);
  }
  close(P[1]);
  OutFd = P[0];
  return Pid;
}

bool StartBlocked(const std::string &Path, const TRunOptions &Options, int Fd, bool InBackground,
                  TBlockedChild &Child) {
  int Pipe[2];
  if (pipe(Pipe) != 0) std::abort();
  // Filled down to the last byte, so that the first write blocks.
  fcntl(Pipe[1], F_SETFL, O_NONBLOCK);
  std::string Junk(4096, 'j');
  Child.Filled = 0;
  for (std::size_t Chunk : {Junk.size(), std::size_t{1}}) {
    for (;;) {
      ssize_t N = write(Pipe[1], Junk.data(), Chunk);
      if (N <= 0) break;
      Child.Filled += static_cast<std::size_t>(N);
    }
  }
  fcntl(Pipe[1], F_SETFL, 0);
  int Master = -1, Slave = -1;
  if (InBackground && openpty(&Master, &Slave, nullptr, nullptr, nullptr) != 0) std::abort();
  int PidPipe[2];
  if (pipe(PidPipe) != 0) std::abort();

  auto Program = [&] {
    int Null = open("/dev/null", O_RDWR);
    dup2(Pipe[1], Fd);
    dup2(Null, Fd == 1 ? 2 : 1);
    dup2(InBackground ? Slave : Null, 0);
    Exec(Path, Options);
  };
  pid_t Pid = fork();
  if (Pid == 0) {
    if (!InBackground) Program();
    // The leader of a session on the terminal, which holds its foreground;
    // the program is a job of its own beside it.
    setsid();
    ioctl(Slave, TIOCSCTTY, 0);
    pid_t Job = fork();
    if (Job == 0) {
      setpgid(0, 0);
      Program();
    }
    setpgid(Job, Job);
    if (write(PidPipe[1], &Job, sizeof Job) != sizeof Job) _exit(98);
    int Status = 0;
    waitpid(Job, &Status, WUNTRACED);
    if (WIFSTOPPED(Status)) {
      kill(Job, SIGKILL);
      waitpid(Job, &Status, 0);
      _exit(99);
    }
    _exit(WIFEXITED(Status) ? WEXITSTATUS(Status) : 98);
  }
  close(Pipe[1]);
  close(PidPipe[1]);
  if (Slave >= 0) close(Slave);
  Child.Reap = Pid;
  Child.Pid = Pid;
  if (InBackground && read(PidPipe[0], &Child.Pid, sizeof Child.Pid) != sizeof Child.Pid) std::abort();
  close(PidPipe[0]);
  Child.ReadFd = Pipe[0];
  Child.Terminal = Master;  // kept open until the end, so the terminal stays
  // Wait until the program sits in its write to the pipe.
  std::string SysCall = "/proc/" + std::to_string(Child.Pid) + "/syscall";
  std::string Blocked = std::to_string(SYS_write) + " 0x" + std::to_string(Fd) + " ";
  for (int I = 0; I < 20000; ++I) {
    if (ReadFile(SysCall).compare(0, Blocked.size(), Blocked) == 0) return true;
    usleep(500);
  }
  return false;
}

TRunResult FinishBlocked(TBlockedChild &Child) {
  std::string All;
  char Buf[65536];
  for (;;) {
    ssize_t N = read(Child.ReadFd, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    All.append(Buf, static_cast<std::size_t>(N));
  }
  close(Child.ReadFd);
  TRunResult Result;
  int Status = 0;
  waitpid(Child.Reap, &Status, 0);
  if (Child.Terminal >= 0) close(Child.Terminal);
  if (WIFEXITED(Status)) Result.ExitCode = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) Result.Signal = WTERMSIG(Status);
  Result.Out = All.size() >= Child.Filled ? All.substr(Child.Filled) : "";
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

bool FileExists(const std::string &Path) {
  struct stat St;
  return lstat(Path.c_str(), &St) == 0;
}

void SetEnv(const char *Name, const char *Value) {
  if (Value != nullptr) setenv(Name, Value, 1);
  else unsetenv(Name);
}

bool MakeDir(const std::string &Path) { return mkdir(Path.c_str(), 0777) == 0; }

bool RemoveFile(const std::string &Path) { return unlink(Path.c_str()) == 0; }

bool SetModifiedTime(const std::string &Path, long Seconds) {
  timeval Now;
  gettimeofday(&Now, nullptr);
  timeval Times[2] = {{Now.tv_sec + Seconds, 0}, {Now.tv_sec + Seconds, 0}};
  return utimes(Path.c_str(), Times) == 0;
}
