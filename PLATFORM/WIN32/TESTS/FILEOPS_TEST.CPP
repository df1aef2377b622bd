// Files that others may touch, on Windows: exclusive creation, plain-file
// removal, the lock, the replacement's attributes, the system-call table.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/STREAM.H"
#include "PLATFORM/SYSCALL.H"
#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class FileOpsWin : public ::testing::Test {
 protected:
  std::string Root;
  void SetUp() override {
    Root = MakeScratchDir("fileops");
    if (Root[0] == '/') Root = "Z:" + Root;
  }
  void TearDown() override { SysCallResetAll(); }
  std::string Path(const char *Name) { return Root + "/" + Name; }
};

TEST_F(FileOpsWin, AnExclusiveStreamIsCreatedOnlyWhereNothingIs) {
  TStream *S = StreamOpen(Path("NEW.$$$").c_str(), "wbx");
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(StreamWrite("abc", 3, S), 3u);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("NEW.$$$")), "abc");
  EXPECT_EQ(StreamOpen(Path("NEW.$$$").c_str(), "wbx"), nullptr);
  MakeDir(Path("DIR"));
  EXPECT_EQ(StreamOpen(Path("DIR").c_str(), "wbx"), nullptr);
  EXPECT_EQ(ReadFile(Path("NEW.$$$")), "abc");
  // A log's modes: the file is emptied, or appended to.
  S = StreamOpen(Path("NEW.$$$").c_str(), "wtn");
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("NEW.$$$")), "");
  S = StreamOpen(Path("NEW.$$$").c_str(), "at+n");
  ASSERT_NE(S, nullptr);
  StreamWrite("x", 1, S);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("NEW.$$$")), "x");
}

TEST_F(FileOpsWin, OnlyAPlainFileIsRemoved) {
  WriteFile(Path("PLAIN"), "x");
  EXPECT_TRUE(FileRemovePlain(Path("PLAIN").c_str()));
  EXPECT_FALSE(FileExists(Path("PLAIN")));
  EXPECT_TRUE(FileRemovePlain(Path("NONE").c_str()));
  MakeDir(Path("DIR"));
  EXPECT_FALSE(FileRemovePlain(Path("DIR").c_str()));
  EXPECT_TRUE(FileExists(Path("DIR")));
}

TEST_F(FileOpsWin, TheReplacementKeepsTheOldFilesAttributes) {
  WriteFile(Path("OLD"), "old");
  ASSERT_TRUE(SetFileAttributesW(LongPath(Path("OLD")).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  WriteFile(Path("NEW"), "new");
  EXPECT_TRUE(FileReplace(Path("NEW").c_str(), Path("OLD").c_str()));
  EXPECT_EQ(ReadFile(Path("OLD")), "new");
  EXPECT_FALSE(FileExists(Path("NEW")));
  DWORD A = GetFileAttributesW(LongPath(Path("OLD")).c_str());
  EXPECT_TRUE(A & FILE_ATTRIBUTE_HIDDEN) << A;
  // No old file: a plain move.
  WriteFile(Path("NEW"), "first");
  EXPECT_TRUE(FileReplace(Path("NEW").c_str(), Path("FIRST").c_str()));
  EXPECT_EQ(ReadFile(Path("FIRST")), "first");
}

// Two holders in one process: the second is told that it waits, and gets
// the lock when the first lets it go.
TFileLock First = NO_FILE_LOCK;
int Waited = 0;

TEST_F(FileOpsWin, TheLockIsHeldByOneHolderAtATime) {
  First = FileLock(Path("INDEX.LCK").c_str(), nullptr);
  ASSERT_NE(First, NO_FILE_LOCK);
  Waited = 0;
  TFileLock Second = FileLock(Path("INDEX.LCK").c_str(), [] {
    ++Waited;
    FileUnlock(First);
  });
  EXPECT_NE(Second, NO_FILE_LOCK);
  EXPECT_EQ(Waited, 1);
  FileUnlock(Second);
  Waited = 0;
  TFileLock Third = FileLock(Path("INDEX.LCK").c_str(), [] { ++Waited; });
  EXPECT_NE(Third, NO_FILE_LOCK);
  EXPECT_EQ(Waited, 0);
  FileUnlock(Third);
  EXPECT_TRUE(FileExists(Path("INDEX.LCK"))) << "never removed";
}

BOOL WINAPI FailingWrite(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}
BOOL WINAPI FailingLock(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

TEST_F(FileOpsWin, TheSystemCallsCanBeReplacedAndPutBack) {
  int Count = 0;
  for (const char *Name = SysCallNext(nullptr); Name != nullptr; Name = SysCallNext(Name)) {
    ++Count;
    EXPECT_EQ(SysCallGet(Name), SysCallDefault(Name)) << Name;
  }
  EXPECT_GE(Count, 10);
  EXPECT_FALSE(SysCallSet("no such call", nullptr));
  ASSERT_TRUE(SysCallSet("WriteFile", reinterpret_cast<TSysCall>(FailingWrite)));
  TStream *S = StreamOpen(Path("F").c_str(), "wb");
  ASSERT_NE(S, nullptr);
  StreamWrite("abc", 3, S);
  EXPECT_NE(StreamClose(S), 0) << "the replacement is called";
  ASSERT_TRUE(SysCallSet("WriteFile", nullptr));
  S = StreamOpen(Path("F").c_str(), "wb");
  StreamWrite("abc", 3, S);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("F")), "abc");
  ASSERT_TRUE(SysCallSet("LockFileEx", reinterpret_cast<TSysCall>(FailingLock)));
  EXPECT_EQ(FileLock(Path("INDEX.LCK").c_str(), nullptr), NO_FILE_LOCK);
  SysCallResetAll();
  TFileLock L = FileLock(Path("INDEX.LCK").c_str(), nullptr);
  EXPECT_NE(L, NO_FILE_LOCK);
  FileUnlock(L);
}

}  // namespace
