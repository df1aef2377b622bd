// Files that others may touch: exclusive creation, links, locks, the
// replacement's permissions, and the table of system calls.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/HOSTFILE.H"
#include "PLATFORM/STREAM.H"
#include "PLATFORM/SYSCALL.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class FileOps : public ::testing::Test {
 protected:
  std::string Dir;
  void SetUp() override { Dir = MakeScratchDir("fileops"); }
  void TearDown() override { SysCallResetAll(); }
  std::string Path(const char *Name) { return Dir + "/" + Name; }
};

bool IsLink(const std::string &Path) {
  struct stat St;
  return lstat(Path.c_str(), &St) == 0 && S_ISLNK(St.st_mode);
}

TEST_F(FileOps, AnExclusiveStreamIsCreatedOnlyWhereNothingIs) {
  TStream *S = StreamOpen(Path("NEW.$$$").c_str(), "wbx");
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(StreamWrite("abc", 3, S), 3u);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("NEW.$$$")), "abc");
  // A file, a folder, a link to a file, a link to nothing: all refused.
  EXPECT_EQ(StreamOpen(Path("NEW.$$$").c_str(), "wbx"), nullptr);
  MakeDir(Path("DIR"));
  EXPECT_EQ(StreamOpen(Path("DIR").c_str(), "wbx"), nullptr);
  WriteFile(Path("target"), "kept");
  ASSERT_EQ(symlink(Path("target").c_str(), Path("LINK").c_str()), 0);
  EXPECT_EQ(StreamOpen(Path("LINK").c_str(), "wbx"), nullptr);
  ASSERT_EQ(symlink(Path("nothing").c_str(), Path("DANGLING").c_str()), 0);
  EXPECT_EQ(StreamOpen(Path("DANGLING").c_str(), "wbx"), nullptr);
  EXPECT_EQ(ReadFile(Path("target")), "kept");
  EXPECT_FALSE(FileExists(Path("nothing")));
  EXPECT_EQ(StreamOpen(Path("X").c_str(), "rbx"), nullptr) << "only with w";
}

TEST_F(FileOps, ANoLinkStreamRefusesALinkAndOpensAFile) {
  WriteFile(Path("target"), "kept");
  ASSERT_EQ(symlink(Path("target").c_str(), Path("LINK").c_str()), 0);
  for (const char *Mode : {"wtn", "at+n", "rbn"}) {
    SCOPED_TRACE(Mode);
    EXPECT_EQ(StreamOpen(Path("LINK").c_str(), Mode), nullptr);
    TStream *S = StreamOpen(Path("FILE").c_str(), Mode[0] == 'r' ? "rb" : Mode);
    if (Mode[0] == 'r') continue;
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(StreamClose(S), 0);
  }
  EXPECT_EQ(ReadFile(Path("target")), "kept");
}

TEST_F(FileOps, OnlyAPlainFileIsRemoved) {
  WriteFile(Path("PLAIN"), "x");
  EXPECT_TRUE(FileRemovePlain(Path("PLAIN").c_str()));
  EXPECT_FALSE(FileExists(Path("PLAIN")));
  EXPECT_TRUE(FileRemovePlain(Path("NONE").c_str())) << "nothing is left";
  ASSERT_EQ(symlink(Path("target").c_str(), Path("LINK").c_str()), 0);
  EXPECT_FALSE(FileRemovePlain(Path("LINK").c_str()));
  EXPECT_TRUE(IsLink(Path("LINK")));
  MakeDir(Path("DIR"));
  EXPECT_FALSE(FileRemovePlain(Path("DIR").c_str()));
  EXPECT_TRUE(FileExists(Path("DIR")));
}

TEST_F(FileOps, TheReplacementKeepsTheModeOfTheOldFile) {
  WriteFile(Path("OLD"), "old");
  ASSERT_EQ(chmod(Path("OLD").c_str(), 0604), 0);
  mode_t Saved = umask(077);
  WriteFile(Path("NEW"), "new");
  umask(Saved);
  EXPECT_TRUE(FileReplace(Path("NEW").c_str(), Path("OLD").c_str()));
  struct stat St;
  ASSERT_EQ(stat(Path("OLD").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFile(Path("OLD")), "new");
  // A link in the new file's place is not taken.
  WriteFile(Path("target"), "kept");
  ASSERT_EQ(symlink(Path("target").c_str(), Path("LINK").c_str()), 0);
  EXPECT_FALSE(FileReplace(Path("LINK").c_str(), Path("OLD").c_str()));
  EXPECT_EQ(ReadFile(Path("OLD")), "new");
}

// One process holds the lock; the next one is told that it waits, and gets
// the lock once the holder is gone, however it went.
TEST_F(FileOps, TheLockIsHeldByOneProcessAtATime) {
  int Ready[2];
  ASSERT_EQ(pipe(Ready), 0);
  pid_t Holder = fork();
  if (Holder == 0) {
    TFileLock L = FileLock(Path("INDEX.LCK").c_str(), nullptr);
    char C = L == NO_FILE_LOCK ? 'n' : 'y';
    if (write(Ready[1], &C, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char C = 0;
  ASSERT_EQ(read(Ready[0], &C, 1), 1);
  ASSERT_EQ(C, 'y');
  static pid_t ToKill;
  static int Waited;
  ToKill = Holder;
  Waited = 0;
  TFileLock L = FileLock(Path("INDEX.LCK").c_str(), [] {
    ++Waited;
    kill(ToKill, SIGKILL);  // the holder goes, killed
  });
  EXPECT_NE(L, NO_FILE_LOCK);
  EXPECT_EQ(Waited, 1);
  int Status;
  waitpid(Holder, &Status, 0);
  FileUnlock(L);
  // Free now: no wait.
  Waited = 0;
  L = FileLock(Path("INDEX.LCK").c_str(), [] { ++Waited; });
  EXPECT_NE(L, NO_FILE_LOCK);
  EXPECT_EQ(Waited, 0);
  FileUnlock(L);
  EXPECT_TRUE(FileExists(Path("INDEX.LCK"))) << "never removed";
  // Never through a link.
  WriteFile(Path("target"), "kept");
  ASSERT_EQ(symlink(Path("target").c_str(), Path("LINK.LCK").c_str()), 0);
  EXPECT_EQ(FileLock(Path("LINK.LCK").c_str(), nullptr), NO_FILE_LOCK);
  close(Ready[0]);
  close(Ready[1]);
}

// Every call of the table can be replaced, and put back.
ssize_t FailingWrite(int, const void *, size_t) {
  errno = ENOSPC;
  return -1;
}
int FailingFlock(int, int) {
  errno = ENOLCK;
  return -1;
}

TEST_F(FileOps, TheSystemCallsCanBeReplacedAndPutBack) {
  int Count = 0;
  for (const char *Name = SysCallNext(nullptr); Name != nullptr; Name = SysCallNext(Name)) {
    ++Count;
    EXPECT_NE(SysCallGet(Name), nullptr) << Name;
    EXPECT_EQ(SysCallGet(Name), SysCallDefault(Name)) << Name;
  }
  EXPECT_GE(Count, 10);
  for (const char *Name : {"open", "read", "write", "close", "fsync", "rename", "unlink", "flock", "lstat", "opendir"})
    EXPECT_NE(SysCallGet(Name), nullptr) << Name;
  EXPECT_FALSE(SysCallSet("no such call", nullptr));
  EXPECT_EQ(SysCallGet("no such call"), nullptr);

  ASSERT_TRUE(SysCallSet("write", reinterpret_cast<TSysCall>(FailingWrite)));
  TStream *S = StreamOpen(Path("F").c_str(), "wb");
  ASSERT_NE(S, nullptr);
  StreamWrite("abc", 3, S);
  EXPECT_NE(StreamClose(S), 0) << "the replacement is called";
  ASSERT_TRUE(SysCallSet("write", nullptr));
  EXPECT_EQ(SysCallGet("write"), SysCallDefault("write"));
  S = StreamOpen(Path("F").c_str(), "wb");
  StreamWrite("abc", 3, S);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("F")), "abc");

  ASSERT_TRUE(SysCallSet("flock", reinterpret_cast<TSysCall>(FailingFlock)));
  EXPECT_EQ(FileLock(Path("INDEX.LCK").c_str(), nullptr), NO_FILE_LOCK);
  SysCallResetAll();
  TFileLock L = FileLock(Path("INDEX.LCK").c_str(), nullptr);
  EXPECT_NE(L, NO_FILE_LOCK);
  FileUnlock(L);
}

}  // namespace
