// Files that change or are not what they seem: hard links where a file is
// written in place, lists that are no regular files, the state that tells a
// changed file, and standard descriptors that were closed.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STREAM.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class FileStates : public ::testing::Test {
 protected:
  std::string Dir;
  void SetUp() override { Dir = MakeScratchDir("filestate"); }
  std::string Path(const char *Name) { return Dir + "/" + Name; }
};

// A second name of a file is a link as much as a symbolic one: the file is
// neither emptied nor written through it.
TEST_F(FileStates, ANoLinkStreamRefusesAFileOfTwoNames) {
  for (const char *Mode : {"wtn", "at+n", "wbn"}) {
    SCOPED_TRACE(Mode);
    WriteFile(Path("victim"), "kept");
    ASSERT_EQ(link(Path("victim").c_str(), Path("DEBUG.TXT").c_str()), 0);
    EXPECT_EQ(StreamOpen(Path("DEBUG.TXT").c_str(), Mode), nullptr);
    EXPECT_EQ(ReadFile(Path("victim")), "kept");
    // The same file with one name again is written.
    ASSERT_EQ(unlink(Path("victim").c_str()), 0);
    TStream *S = StreamOpen(Path("DEBUG.TXT").c_str(), Mode);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(StreamWrite("new", 3, S), 3u);
    EXPECT_EQ(StreamClose(S), 0);
    EXPECT_EQ(ReadFile(Path("DEBUG.TXT")), Mode[0] == 'a' ? "keptnew" : "new");
    ASSERT_EQ(unlink(Path("DEBUG.TXT").c_str()), 0);
  }
}

TEST_F(FileStates, ALockFileOfTwoNamesIsRefused) {
  WriteFile(Path("victim"), "kept");
  ASSERT_EQ(link(Path("victim").c_str(), Path("INDEX.LCK").c_str()), 0);
  EXPECT_EQ(FileLock(Path("INDEX.LCK").c_str(), nullptr), NO_FILE_LOCK);
  EXPECT_EQ(ReadFile(Path("victim")), "kept");
  ASSERT_EQ(unlink(Path("victim").c_str()), 0);
  TFileLock L = FileLock(Path("INDEX.LCK").c_str(), nullptr);
  EXPECT_NE(L, NO_FILE_LOCK) << "with one name it is a lock file again";
  FileUnlock(L);
}

TEST_F(FileStates, OnlyARegularFileIsOne) {
  WriteFile(Path("FILE"), "x");
  MakeDir(Path("DIR"));
  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0600), 0);
  ASSERT_EQ(symlink(Path("FILE").c_str(), Path("TOFILE").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", Path("TOZERO").c_str()), 0);
  ASSERT_EQ(symlink(Path("DIR").c_str(), Path("TODIR").c_str()), 0);
  ASSERT_EQ(symlink(Path("FIFO").c_str(), Path("TOFIFO").c_str()), 0);
  struct {
    const char *Name;
    bool Regular;
  } Cases[] = {{"FILE", true},    {"TOFILE", true},  {"DIR", false},    {"FIFO", false},
               {"TOZERO", false}, {"TODIR", false},  {"TOFIFO", false}, {"NONE", false}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(FileIsRegular(Path(Case.Name).c_str()), Case.Regular);
  }
  EXPECT_FALSE(FileIsRegular("/dev/null"));
}

// A FIFO without a writer is opened at once (a blocking open would wait
// here for ever) and its state tells what it is.
TEST_F(FileStates, AFifoIsOpenedWithoutWaitingAndToldApart) {
  ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0600), 0);
  TStream *S = StreamOpen(Path("FIFO").c_str(), "rt");
  ASSERT_NE(S, nullptr);
  TFileState State;
  ASSERT_TRUE(StreamState(S, State));
  EXPECT_FALSE(State.Regular);
  EXPECT_EQ(StreamClose(S), 0);
  // A regular file reads as before once opened so.
  WriteFile(Path("FILE"), "line\r\n");
  S = StreamOpen(Path("FILE").c_str(), "rt");
  ASSERT_NE(S, nullptr);
  ASSERT_TRUE(StreamState(S, State));
  EXPECT_TRUE(State.Regular);
  char Line[16];
  ASSERT_NE(StreamGets(Line, sizeof Line, S), nullptr);
  EXPECT_STREQ(Line, "line\n");
  StreamClose(S);
}

TEST_F(FileStates, TheStateTellsTheFileItsSizeAndItsNames) {
  WriteFile(Path("LIST"), "first version\n");
  TFileState Named, Open, Later;
  ASSERT_TRUE(FileState(Path("LIST").c_str(), Named));
  TStream *S = StreamOpen(Path("LIST").c_str(), "rt");
  ASSERT_NE(S, nullptr);
  ASSERT_TRUE(StreamState(S, Open));
  EXPECT_TRUE(SameFileState(Named, Open)) << "the name and the open file are one";
  EXPECT_EQ(Open.Size, 14);
  EXPECT_EQ(Open.Links, 1u);
  EXPECT_TRUE(Open.Regular);
  // Written in place, longer: the same file, another state.
  WriteFile(Path("LIST"), "a second, longer version\n");
  ASSERT_TRUE(StreamState(S, Later));
  EXPECT_TRUE(SameFile(Open, Later));
  EXPECT_FALSE(SameFileState(Open, Later));
  // Replaced by a rename: the name stands for another file.
  WriteFile(Path("NEW"), "first version\n");
  ASSERT_EQ(rename(Path("NEW").c_str(), Path("LIST").c_str()), 0);
  ASSERT_TRUE(FileState(Path("LIST").c_str(), Named));
  EXPECT_FALSE(SameFile(Named, Later));
  ASSERT_EQ(link(Path("LIST").c_str(), Path("SECOND").c_str()), 0);
  ASSERT_TRUE(FileState(Path("LIST").c_str(), Named));
  EXPECT_EQ(Named.Links, 2u);
  EXPECT_FALSE(FileState(Path("NONE").c_str(), Named));
  StreamClose(S);
}

// Each closed standard descriptor is opened on the null device, so that the
// next file opened does not take its number.
TEST(StandardFiles, ClosedOnesAreOpenedOnTheNullDevice) {
  const std::string Dir = MakeScratchDir("stdfiles");
  struct stat Null;
  ASSERT_EQ(stat("/dev/null", &Null), 0);
  for (int Closed : {0b001, 0b010, 0b100, 0b110, 0b111}) {
    SCOPED_TRACE(Closed);
    pid_t Pid = fork();
    if (Pid == 0) {
      // The open ones on a plain file, to be told from the null device.
      int Plain = open((Dir + "/plain").c_str(), O_RDWR | O_CREAT, 0600);
      for (int Fd = 0; Fd <= 2; ++Fd) {
        if (Closed & (1 << Fd)) close(Fd);
        else if (dup2(Plain, Fd) != Fd) _exit(5);
      }
      if (Plain > 2) close(Plain);
      ProcessOpenStandardFiles();
      int File = open((Dir + "/file").c_str(), O_RDWR | O_CREAT, 0600);
      if (File <= 2) _exit(10);
      for (int Fd = 0; Fd <= 2; ++Fd) {
        struct stat St;
        if (fstat(Fd, &St) != 0) _exit(20 + Fd);
        bool IsNull = S_ISCHR(St.st_mode) && St.st_rdev == Null.st_rdev;
        if (IsNull != ((Closed & (1 << Fd)) != 0)) _exit(30 + Fd);
        int Access = fcntl(Fd, F_GETFL) & O_ACCMODE;
        if (IsNull && Access != (Fd == 0 ? O_RDONLY : O_WRONLY)) _exit(40 + Fd);
      }
      _exit(0);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
  }
}

}  // namespace
