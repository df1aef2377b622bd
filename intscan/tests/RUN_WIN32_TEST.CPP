// Whole runs of intscan as a Windows program.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/RUN.H"
#include "TESTSUPPORT/WIN32/HOST.H"

namespace {

class IntScanWin : public ::testing::Test {
 protected:
  std::string Root;
  void SetUp() override {
    Root = MakeScratchDir("intscan");
    MakeDir(Root + "/INTLIST");
  }
  TRunResult Run() {
    TRunOptions O;
    O.Env["KARVOPATH"] = Root;
    return RunProgram(INTSCAN_PATH, O);
  }
  std::string Index() { return ReadFile(Root + "/INTLIST/INTERRUP.IDX"); }
};

const char *const TwoEntries =
    "Title of the list\r\n"
    "--------D-214C------------\r\n"
    "INT 21 - DOS 2+ - EXIT\r\n"
    "body\r\n"
    "--------!---NOTE----------\r\n"
    "note\r\n"
    "--------D-2F12--CX0003----\r\n"
    "INT 2F U - a title\r\n";

TEST_F(IntScanWin, BuildsTheIndexBesideTheList) {
  WriteFile(Root + "/INTLIST/INTERRUP.LST", TwoEntries);
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out.compare(0, 54, "Windows version. Limited to 640x480 16 colors graphics"), 0) << R.Out;
  EXPECT_NE(R.Out.find("INTLIST/INTERRUPT.IDX\n"), std::string::npos);
  EXPECT_NE(R.Out.find("Index build successfully. 2 entries found\n"), std::string::npos);
  std::string I = Index();
  ASSERT_EQ(I.size(), 4 + 2 * 105u);
  EXPECT_EQ(I.substr(0, 4), std::string("\x02\0\0\0", 4));
  // The first entry's text starts after the separator and title lines,
  // counted with their CR LF line ends.
  std::size_t Position = 19 + 28 + 24;
  EXPECT_EQ(static_cast<unsigned char>(I[4]), Position);
  EXPECT_EQ(I.substr(4 + 105 + 25, 8), std::string("a title\0", 8)) << "the second record's title";
  EXPECT_FALSE(FileExists(Root + "/INTLIST/INTERRUP.$$$"));
}

TEST_F(IntScanWin, TheSampleListBuilds) {
  WriteFile(Root + "/INTLIST/INTERRUP.LST", ReadFile(SAMPLE_LIST));
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Out.find("Index build successfully. 8 entries found"), std::string::npos);
  EXPECT_EQ(Index().size(), 4 + 8 * 105u);
}

TEST_F(IntScanWin, AFailedBuildKeepsTheOldIndex) {
  struct {
    const char *Blocker;  // a directory where a file must go
    const char *Message;
  } Cases[] = {
      {nullptr, "Impossible to open a disk file"},  // no list
      {"INTERRUP.$$$", "Impossible to open a disk file"},
      {"INTERRUP.IDX", "Impossible to create a disk file"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Blocker ? Case.Blocker : "no list");
    std::string Dir = MakeScratchDir("failed");
    Root = Dir;
    MakeDir(Root + "/INTLIST");
    if (Case.Blocker != nullptr) {
      WriteFile(Root + "/INTLIST/INTERRUP.LST", TwoEntries);
      MakeDir(Root + "/INTLIST/" + Case.Blocker);
    }
    bool HasOld = Case.Blocker == nullptr || std::string(Case.Blocker) != "INTERRUP.IDX";
    if (HasOld) WriteFile(Root + "/INTLIST/INTERRUP.IDX", "old index");
    TRunResult R = Run();
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_NE(R.Err.find(std::string("Fatal system error\n") + Case.Message + "\n"), std::string::npos) << R.Err;
    EXPECT_EQ(R.Out.find("Index build successfully"), std::string::npos);
    if (HasOld) {
      EXPECT_EQ(Index(), "old index");
    }
  }
}

TEST_F(IntScanWin, MissingKarvoPathIsFatal) {
  TRunOptions O;
  O.Unset.push_back("KARVOPATH");
  TRunResult R = RunProgram(INTSCAN_PATH, O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Err, "Fatal system error\nEnvironement variable KARVOPATH missing\n\n\n");
}

// What a killed run left is removed when it is a plain file; the lock file
// stays, never renamed.
TEST_F(IntScanWin, ALeftoverGoesAndTheLockFileStays) {
  WriteFile(Root + "/INTLIST/INTERRUP.LST", TwoEntries);
  WriteFile(Root + "/INTLIST/INTERRUP.IDX", "old index");
  WriteFile(Root + "/INTLIST/INTERRUP.$$$", "what a killed run left");
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(Index().size(), 4 + 2 * 105u);
  EXPECT_FALSE(FileExists(Root + "/INTLIST/INTERRUP.$$$"));
  EXPECT_TRUE(FileExists(Root + "/INTLIST/INTERRUP.LCK"));
  ASSERT_EQ(Run().ExitCode, 0) << "the lock file is used again";
}

// KARVOPATH names its folder as it is: a sibling with its 8.3 cut is not
// taken for it.
TEST_F(IntScanWin, KarvoPathIsTakenAsTheUserWroteIt) {
  for (const char *Name : {"/karvo-production", "/karvo-pr"}) {
    MakeDir(Root + Name);
    MakeDir(Root + Name + "/INTLIST");
  }
  WriteFile(Root + "/karvo-production/INTLIST/INTERRUP.LST", TwoEntries);
  WriteFile(Root + "/karvo-pr/INTLIST/INTERRUP.LST", "--------D-2101----\r\nINT 21 - one\r\n");
  TRunOptions O;
  O.Env["KARVOPATH"] = Root + "/karvo-production";
  TRunResult R = RunProgram(INTSCAN_PATH, O);
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(ReadFile(Root + "/karvo-production/INTLIST/INTERRUP.IDX").size(), 4 + 2 * 105u);
  EXPECT_FALSE(FileExists(Root + "/karvo-pr/INTLIST/INTERRUP.IDX"));
}

TEST_F(IntScanWin, ARealListWhenPresent) {
  std::string List = ReadFile(REAL_LIST);
  if (List.empty()) GTEST_SKIP() << "the real interrupt list is not here";
  WriteFile(Root + "/INTLIST/INTERRUP.LST", List);
  ASSERT_EQ(Run().ExitCode, 0);
  std::string I = Index();
  EXPECT_EQ(I.substr(0, 4), std::string("\x31\x22\0\0", 4)) << "8,753 entries";
  EXPECT_EQ(I.size(), 4 + 8753 * 105u);
}

// A list that is no regular file is refused, naming the list, before the
// lock is taken. Under Wine a host device or FIFO has no attributes, so its
// name is not found at all: the run ends with "Impossible to open a disk
// file" after the lock, but it ends, and the old index stays.
TEST_F(IntScanWin, AListThatIsNoRegularFileIsRefused) {
  struct {
    const char *What;
    const char *HostCommand;  // null: a folder
  } Cases[] = {{"a folder", nullptr}, {"a link to /dev/zero", "ln -s /dev/zero"}, {"a FIFO", "mkfifo"}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Root = MakeScratchDir("plain");
    MakeDir(Root + "/INTLIST");
    std::string List = Root + "/INTLIST/INTERRUP.LST";
    if (Case.HostCommand == nullptr) {
      ASSERT_TRUE(MakeDir(List));
    } else {
      if (!UnderWine()) continue;  // such files are made by the host's shell
      std::string Command = Case.HostCommand;
      ASSERT_EQ(RunOnHost(Command + " '" + HostPath(List) + "'"), 0);
    }
    WriteFile(Root + "/INTLIST/INTERRUP.IDX", "old index");
    TRunResult R = Run();
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Out.find("Index build successfully"), std::string::npos);
    EXPECT_EQ(Index(), "old index");
    EXPECT_FALSE(FileExists(Root + "/INTLIST/INTERRUP.$$$"));
    if (Case.HostCommand == nullptr) {
      EXPECT_NE(R.Err.find("Fatal system error\nThe interrupt list is not a regular file\n"), std::string::npos)
          << R.Err;
      EXPECT_FALSE(FileExists(Root + "/INTLIST/INTERRUP.LCK")) << "refused before the lock";
    } else {
      // Removed by the host: Wine would open a FIFO to delete it, and wait.
      EXPECT_EQ(RunOnHost("rm -f '" + HostPath(List) + "'"), 0);
    }
  }
}

// A lock file that is another file's second name is refused.
TEST_F(IntScanWin, ALockFileOfTwoNamesIsRefused) {
  WriteFile(Root + "/INTLIST/INTERRUP.LST", TwoEntries);
  WriteFile(Root + "/INTLIST/INTERRUP.IDX", "old index");
  WriteFile(Root + "/victim", "precious");
  if (!CreateHardLinkW(LongPath(Root + "/INTLIST/INTERRUP.LCK").c_str(), LongPath(Root + "/victim").c_str(), nullptr))
    GTEST_SKIP() << "this file system makes no hard links";
  TRunResult R = Run();
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("Fatal system error\nImpossible to open a disk file\n"), std::string::npos) << R.Err;
  EXPECT_EQ(ReadFile(Root + "/victim"), "precious");
  EXPECT_EQ(Index(), "old index");
}

}  // namespace
