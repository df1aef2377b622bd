// The failure table, the same on every system: a build of intscan with the
// fault injector of the platform's system-call table, where each failing
// call costs the run (exit 1, the reason on the fatal screen) and never the
// old index.
#include <gtest/gtest.h>
#include <string>

#include "TESTSUPPORT/RUN.H"

namespace {

const char *const TwoEntries =
    "--------D-214C------------\r\n"
    "INT 21 - DOS 2+ - EXIT\r\n"
    "body\r\n"
    "--------D-2F12--CX0003----\r\n"
    "INT 2F U - a title\r\n";

class IntScanFaults : public ::testing::Test {
 protected:
  std::string Root, Drives;
  void SetUp() override {
    Root = MakeScratchDir("faults");
    Drives = MakeScratchDir("drives");
    MakeDir(Root + "/INTLIST");
    WriteFile(Root + "/INTLIST/INTERRUP.LST", TwoEntries);
  }
  TRunResult Run(const char *Fault) {
    TRunOptions O;
    O.Env["KARVOPATH"] = Root;
    O.Env["KARVO_DRIVES"] = Drives;
    O.Env["LANG"] = "C";
    O.Env["KARVO_FAULT"] = Fault;
    return RunProgram(INTSCAN_FAULTY_PATH, O);
  }
  std::string Index() { return ReadFile(Root + "/INTLIST/INTERRUP.IDX"); }
};

TEST_F(IntScanFaults, EveryFailingCallKeepsTheOldIndex) {
  struct {
    const char *Fault;
    const char *Message;
  } Cases[] = {
      {"read:INTERRUP.LST", "Impossible to read in a disk file"},
      {"write:INTERRUP.$$$", "Impossible to seek in a disk file"},  // the records wait in the buffer
      {"fsync:INTERRUP.$$$", "Impossible to write in a disk file"},
      {"close:INTERRUP.$$$", "Impossible to close a disk file"},
      {"rename:INTERRUP.$$$", "Impossible to create a disk file"},
      {"close:INTERRUP.LST", "Impossible to close a disk file"},
      {"lock:INTERRUP.LCK", "Impossible to open a disk file"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Fault);
    WriteFile(Root + "/INTLIST/INTERRUP.IDX", "old index");
    TRunResult R = Run(Case.Fault);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Out.find("Index build successfully"), std::string::npos);
    EXPECT_NE(R.Err.find(std::string("Fatal system error\n") + Case.Message + "\n"), std::string::npos) << R.Err;
    EXPECT_EQ(Index(), "old index");
    EXPECT_FALSE(FileExists(Root + "/INTLIST/INTERRUP.$$$"));
  }
  // The same build with a fault that hits nothing goes through.
  WriteFile(Root + "/INTLIST/INTERRUP.IDX", "old index");
  TRunResult R = Run("rename:NOTHING");
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(Index().size(), 4 + 2 * 105u);
}

}  // namespace
