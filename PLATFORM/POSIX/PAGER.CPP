// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// The pager on POSIX systems: a child process fed by a pipe on standard
// output, started with fork and exec, waited for with waitpid.
#include "PLATFORM/PAGER.H"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

pid_t Pager = -1;
bool Started = false;
bool EndRegistered = false;

// The characters that need the command interpreter.
const char SHELL_SPECIALS[] = "|&;<>()$`\\\"'\n*?[#~=%{}";

bool NeedsShell(const std::string &Command) {
  return Command.find_first_of(SHELL_SPECIALS) != std::string::npos;  // blanks only split words
}

std::vector<std::string> Words(const std::string &Command) {
  std::vector<std::string> List;
  std::size_t At = 0;
  while ((At = Command.find_first_not_of(" \t", At)) != std::string::npos) {
    std::size_t End = Command.find_first_of(" \t", At);
    List.push_back(Command.substr(At, End == std::string::npos ? std::string::npos : End - At));
    At = End;
  }
  return List;
}

void WaitAtExit() { PagerEnd(); }

}  // namespace

bool PagerStart(const std::string &Command) {
  if (Pager > 0) return false;
  std::vector<std::string> Args;
  if (NeedsShell(Command)) Args = {"/bin/sh", "-c", Command};
  else Args = Words(Command);
  if (Args.empty()) return false;
  std::vector<char *> Argv;
  for (std::string &A : Args) Argv.push_back(&A[0]);
  Argv.push_back(nullptr);

  // Data: the pager's input. Status: closed by a successful exec, or it
  // carries the exec's errno back.
  int Data[2], Status[2];
  if (pipe(Data) != 0) return false;
  if (pipe(Status) != 0) {
    close(Data[0]);
    close(Data[1]);
    return false;
  }
  fcntl(Status[1], F_SETFD, FD_CLOEXEC);
  std::fflush(stdout);
  pid_t Child = fork();
  if (Child < 0) {
    for (int Fd : {Data[0], Data[1], Status[0], Status[1]}) close(Fd);
    return false;
  }
  if (Child == 0) {
    close(Status[0]);
    close(Data[1]);
    if (Data[0] != 0) {
      dup2(Data[0], 0);
      close(Data[0]);
    }
    execvp(Argv[0], Argv.data());
    int Why = errno;
    ssize_t Told = write(Status[1], &Why, sizeof Why);
    (void)Told;
    _exit(127);
  }
  close(Status[1]);
  close(Data[0]);
  int Why = 0;
  ssize_t Got;
  do Got = read(Status[0], &Why, sizeof Why);
  while (Got < 0 && errno == EINTR);
  close(Status[0]);
  if (Got > 0) {  // the program is not there: no pager
    close(Data[1]);
    while (waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  // The writes to a pager that has quit fail instead of ending the
  // process; the break key is the pager's (less uses it to stop a search).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  dup2(Data[1], 1);
  close(Data[1]);
  Pager = Child;
  Started = true;
  if (!EndRegistered) EndRegistered = std::atexit(WaitAtExit) == 0;
  return true;
}

bool PagerStarted() { return Started; }

void PagerEnd() {
  if (Pager <= 0) return;
  std::fflush(stdout);
  // The pager sees the end of its input once standard output no longer
  // holds the pipe.
  int Null = open("/dev/null", O_WRONLY);
  if (Null >= 0) {
    dup2(Null, 1);
    if (Null != 1) close(Null);
  } else {
    close(1);
  }
  while (waitpid(Pager, nullptr, 0) < 0 && errno == EINTR) {
  }
  Pager = -1;
}
