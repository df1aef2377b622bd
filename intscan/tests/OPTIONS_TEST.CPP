// intscan's --help and --version: they answer and build nothing; any other
// argument is ignored.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "COMMON/VERSION.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class IntScanOptions : public ::testing::Test {
 protected:
  std::string Root, Drives;
  void SetUp() override {
    Root = MakeScratchDir("intscan-options");
    Drives = MakeScratchDir("intscan-options-drives");
    MakeDir(Root + "/INTLIST");
    WriteFile(Root + "/INTLIST/INTERRUP.LST",
              "Title\r\n--------D-214C------------\r\nINT 21 - DOS 2+ - EXIT\r\nbody\r\n");
  }
  TRunResult Run(const std::vector<std::string> &Args, const std::string &StdoutFile = "") {
    TRunOptions O;
    O.Args = Args;
    O.Env["KARVOPATH"] = Root;
    O.Env["KARVO_DRIVES"] = Drives;
    O.Env["LANG"] = "C";
    O.StdoutFile = StdoutFile;
    TRunResult R = RunProgram(INTSCAN_PATH, O);
    std::string Out;
    for (char C : R.Out)
      if (C != '\r') Out += C;
    R.Out = Out;
    return R;
  }
  bool Built() { return FileExists(Root + "/INTLIST/INTERRUP.IDX"); }
};

TEST_F(IntScanOptions, HelpAndVersionAnswerAndBuildNothing) {
  const std::string Version = std::string("intscan (KARVO) ") + KARVO_VERSION_STRING + "\n";
  struct TCase {
    std::vector<std::string> Args;
    std::string Starts;  // what standard output begins with
    bool Whole;          // and is, all of it
  } Cases[] = {
      {{"--help"}, "Usage: intscan [--help | --version]\n", false},
      {{"--version"}, Version, true},
      {{"other", "--version"}, Version, true},
      {{"--version", "--help"}, Version, true},
  };
  for (const TCase &C : Cases) {
    TRunResult R = Run(C.Args);
    EXPECT_EQ(R.ExitCode, 0) << C.Args[0];
    EXPECT_EQ(R.Out.compare(0, C.Starts.size(), C.Starts), 0) << R.Out;
    if (C.Whole) {
      EXPECT_EQ(R.Out, C.Starts);
    }
    EXPECT_EQ(R.Err, "") << "no banner, no console";
    EXPECT_FALSE(Built()) << C.Args[0];
    EXPECT_FALSE(FileExists(Drives + "/drive_c/DEBUG.TXT")) << "no debug log either";
  }
  EXPECT_NE(Run({"--help"}).Out.find("KARVOPATH"), std::string::npos);
}

TEST_F(IntScanOptions, AnyOtherArgumentIsIgnored) {
  for (const char *Arg : {"-h", "--helpful", "-v", "--Version", "x"}) {
    RemoveFile(Root + "/INTLIST/INTERRUP.IDX");
    TRunResult R = Run({Arg});
    EXPECT_EQ(R.ExitCode, 0) << Arg;
    EXPECT_NE(R.Out.find("Index build successfully. 1 entries found"), std::string::npos) << Arg;
    EXPECT_TRUE(Built()) << Arg;
  }
}

#ifndef _WIN32
TEST_F(IntScanOptions, AnAnswerThatCannotBeWrittenFails) {
  for (const char *Arg : {"--help", "--version"}) {
    TRunResult R = Run({Arg}, "/dev/full");
    EXPECT_EQ(R.ExitCode, 1) << Arg;
    EXPECT_NE(R.Err.find("intscan: the output could not be written"), std::string::npos) << R.Err;
    EXPECT_FALSE(Built());
  }
}
#endif

}  // namespace
