// Files that change or are not what they seem, on Windows: hard links where
// a file is written in place, names that are no regular files, the state
// that tells a changed file, and standard handles that were closed.
#include <windows.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <string>

#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STREAM.H"
#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/RUN.H"
#include "TESTSUPPORT/WIN32/HOST.H"

namespace {

class FileStatesWin : public ::testing::Test {
 protected:
  std::string Root;
  void SetUp() override {
    Root = MakeScratchDir("filestate");
    if (Root[0] == '/') Root = "Z:" + Root;
  }
  std::string Path(const char *Name) { return Root + "/" + Name; }
  bool HardLink(const char *Target, const char *Name) {
    return CreateHardLinkW(LongPath(Path(Name)).c_str(), LongPath(Path(Target)).c_str(), nullptr) != 0;
  }
};

TEST_F(FileStatesWin, AFileOfTwoNamesIsNeitherWrittenNorLocked) {
  WriteFile(Path("victim"), "kept");
  if (!HardLink("victim", "DEBUG.TXT")) GTEST_SKIP() << "this file system makes no hard links";
  ASSERT_TRUE(HardLink("victim", "INDEX.LCK"));
  for (const char *Mode : {"wtn", "at+n"}) {
    SCOPED_TRACE(Mode);
    EXPECT_EQ(StreamOpen(Path("DEBUG.TXT").c_str(), Mode), nullptr);
  }
  EXPECT_EQ(FileLock(Path("INDEX.LCK").c_str(), nullptr), NO_FILE_LOCK);
  EXPECT_EQ(ReadFile(Path("victim")), "kept");
  // With one name again, each is what it was meant to be.
  ASSERT_TRUE(RemoveFile(Path("victim")));
  ASSERT_TRUE(RemoveFile(Path("INDEX.LCK")));
  TStream *S = StreamOpen(Path("DEBUG.TXT").c_str(), "wtn");
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("DEBUG.TXT")), "");
  TFileLock L = FileLock(Path("INDEX.LCK").c_str(), nullptr);
  EXPECT_NE(L, NO_FILE_LOCK);
  FileUnlock(L);
}

TEST_F(FileStatesWin, OnlyARegularFileIsOne) {
  WriteFile(Path("FILE"), "x");
  MakeDir(Path("DIR"));
  EXPECT_TRUE(FileIsRegular(Path("FILE").c_str()));
  EXPECT_FALSE(FileIsRegular(Path("DIR").c_str()));
  EXPECT_FALSE(FileIsRegular(Path("NONE").c_str()));
  if (!UnderWine()) return;
  // A host device or FIFO, which Wine opens as a character device or a pipe.
  ASSERT_EQ(RunOnHost("ln -s /dev/zero '" + HostPath(Path("ZERO")) + "' && mkfifo '" + HostPath(Path("FIFO")) + "'"), 0);
  EXPECT_FALSE(FileIsRegular(Path("ZERO").c_str()));
  EXPECT_FALSE(FileIsRegular(Path("FIFO").c_str()));
  // Removed by the host: Wine would open the FIFO to delete it, and wait.
  EXPECT_EQ(RunOnHost("rm -f '" + HostPath(Path("ZERO")) + "' '" + HostPath(Path("FIFO")) + "'"), 0);
}

TEST_F(FileStatesWin, TheStateTellsTheFileItsSizeAndItsNames) {
  WriteFile(Path("LIST"), "first version\n");
  TFileState Named, Open, Later;
  ASSERT_TRUE(FileState(Path("LIST").c_str(), Named));
  TStream *S = StreamOpen(Path("LIST").c_str(), "rb");
  ASSERT_NE(S, nullptr);
  ASSERT_TRUE(StreamState(S, Open));
  EXPECT_TRUE(SameFileState(Named, Open)) << "the name and the open file are one";
  EXPECT_EQ(Open.Size, 14);
  EXPECT_EQ(Open.Links, 1u);
  EXPECT_TRUE(Open.Regular);
  WriteFile(Path("LIST"), "a second, longer version\n");
  ASSERT_TRUE(StreamState(S, Later));
  EXPECT_TRUE(SameFile(Open, Later));
  EXPECT_FALSE(SameFileState(Open, Later));
  StreamClose(S);
  WriteFile(Path("NEW"), "first version\n");
  ASSERT_TRUE(MoveFileExW(LongPath(Path("NEW")).c_str(), LongPath(Path("LIST")).c_str(), MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(FileState(Path("LIST").c_str(), Named));
  EXPECT_FALSE(SameFile(Named, Later)) << "another file of the same name";
  EXPECT_FALSE(FileState(Path("NONE").c_str(), Named));
}

// A closed standard handle, and a closed descriptor of the C runtime, are
// opened on the null device.
TEST(StandardFilesWin, ClosedOnesAreOpenedOnTheNullDevice) {
  HANDLE Saved = GetStdHandle(STD_ERROR_HANDLE);
  ASSERT_TRUE(SetStdHandle(STD_ERROR_HANDLE, nullptr));
  int SavedFd = _dup(2);
  _close(2);
  ProcessOpenStandardFiles();
  HANDLE Now = GetStdHandle(STD_ERROR_HANDLE);
  EXPECT_TRUE(Now != nullptr && Now != INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(Now), static_cast<DWORD>(FILE_TYPE_CHAR)) << "the null device";
  DWORD Written = 0;
  EXPECT_TRUE(WriteFile(Now, "x", 1, &Written, nullptr));
  EXPECT_NE(_get_osfhandle(2), static_cast<intptr_t>(-1));
  EXPECT_EQ(_write(2, "x", 1), 1);
  if (SavedFd >= 0) _dup2(SavedFd, 2);
  SetStdHandle(STD_ERROR_HANDLE, Saved);
}

}  // namespace
