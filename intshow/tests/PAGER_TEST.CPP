// intshow's pager, on a pseudo-terminal: which pager runs, when none does,
// and that a pager never changes intshow's exit status or loses a message.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "TESTSUPPORT/RUN.H"

namespace {

const char ExitTitle[] = "TERMINATE WITH RETURN CODE";

// A list of Count entries of INT 21 (AH=00h up), then the EXIT entry.
std::string BigList(int Count) {
  std::string Text = "Pager fixture\r\n";
  char Line[80];
  for (int N = 0; N < Count; ++N) {
    std::snprintf(Line, sizeof Line, "--------D-21%02X%02X------------------\r\n", N / 256, N % 256);
    Text += Line;
    std::snprintf(Line, sizeof Line, "INT 21 - FILLER ENTRY NUMBER %d OF THE PAGER FIXTURE\r\n\tbody\r\n", N);
    Text += Line;
  }
  return Text + "--------D-214C----------------------\r\nINT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE\r\n"
                "\tAH = 4Ch\r\n";
}

class IntShowPager : public ::testing::Test {
 public:
  std::string Root, Bin;
  void SetUp() override {
    Root = MakeScratchDir("pager");
    Bin = MakeScratchDir("pager-bin");
    MakeDir(Root + "/intlist");
    WriteFile(Root + "/intlist/INTERRUP.LST", BigList(3000));
    TRunOptions O;
    O.Env["KARVOPATH"] = Root;
    ASSERT_EQ(RunProgram(INTSCAN_PATH, O).ExitCode, 0);
    // A less that records its arguments and what it was given.
    WriteFile(Bin + "/less", "#!/bin/sh\necho \"$@\" > '" + Root + "/less-args'\nexec /bin/cat > '" + Root + "/paged'\n");
    ASSERT_EQ(RunProgram("/bin/chmod", [&] {
                TRunOptions C;
                C.Args = {"755", Bin + "/less"};
                return C;
              }()).ExitCode,
              0);
  }
  std::string Paged() const { return Root + "/paged"; }
  // A pager command that keeps what it was given in "paged", then says
  // that it ended.
  std::string Recorder() const { return "cat > '" + Paged() + "'; echo ended > '" + Root + "/ended'"; }
  TRunResult Show(std::vector<std::string> Args, std::map<std::string, std::string> Env, bool Terminal,
                  std::vector<std::string> Unset = {"INTSHOW_PAGER", "PAGER"}) {
    TRunOptions O;
    O.Args = std::move(Args);
    O.Env = std::move(Env);
    O.Env["KARVOPATH"] = Root;
    O.Env["LANG"] = "C";
    if (O.Env.count("PATH") == 0) O.Env["PATH"] = "/usr/bin:/bin";
    for (const std::string &U : Unset)
      if (O.Env.count(U) == 0) O.Unset.push_back(U);
    O.StdoutOnTerminal = Terminal;
    return RunProgram(INTSHOW_PATH, O);
  }
};

TEST_F(IntShowPager, ThePagerRuleAtATerminal) {
  std::string Recorder = this->Recorder();
  struct {
    const char *What;
    std::vector<std::string> Args;
    std::map<std::string, std::string> Env;
    bool Terminal;
    bool Pages;  // the recording pager gets the output, the terminal none of it
  } Cases[] = {
      {"INTSHOW_PAGER", {"21", "4C"}, {{"INTSHOW_PAGER", Recorder}}, true, true},
      {"INTSHOW_PAGER before PAGER", {"21", "4C"}, {{"INTSHOW_PAGER", Recorder}, {"PAGER", "false"}}, true, true},
      {"PAGER", {"21", "4C"}, {{"PAGER", Recorder}}, true, true},
      {"a table", {"-l"}, {{"PAGER", Recorder}}, true, true},
      {"--no-pager", {"--no-pager", "21", "4C"}, {{"INTSHOW_PAGER", Recorder}}, true, false},
      {"an empty INTSHOW_PAGER", {"21", "4C"}, {{"INTSHOW_PAGER", ""}, {"PAGER", Recorder}}, true, false},
      {"an empty PAGER", {"21", "4C"}, {{"PAGER", " "}}, true, false},
      {"cat", {"21", "4C"}, {{"INTSHOW_PAGER", "cat"}}, true, false},
      {"not a terminal", {"21", "4C"}, {{"INTSHOW_PAGER", Recorder}}, false, false},
      {"a pager that is not there", {"21", "4C"}, {{"INTSHOW_PAGER", "no-such-pager -x"}}, true, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    RemoveFile(Paged());
    RemoveFile(Root + "/ended");
    TRunResult R = Show(C.Args, C.Env, C.Terminal);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    EXPECT_EQ(FileExists(Paged()), C.Pages);
    std::string Shown = C.Pages ? ReadFile(Paged()) : R.Out;
    EXPECT_NE(Shown.find(ExitTitle), std::string::npos) << Shown.substr(0, 200);
    if (C.Pages) {
      EXPECT_EQ(R.Out.find(ExitTitle), std::string::npos);
      // intshow ended only after its pager.
      EXPECT_TRUE(FileExists(Root + "/ended"));
      // All of it: the pager got what a pipe gets.
      TRunResult Plain = Show(C.Args, {}, false);
      EXPECT_EQ(ReadFile(Paged()), Plain.Out);
    }
  }
}

TEST_F(IntShowPager, LessByDefaultWhenItIsThere) {
  TRunResult R = Show({"-l"}, {{"PATH", Bin + ":/usr/bin:/bin"}}, true);
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(ReadFile(Root + "/less-args"), "-FRX\n");
  EXPECT_NE(ReadFile(Paged()).find(ExitTitle), std::string::npos);
  // Without less on the search path: no pager.
  RemoveFile(Paged());
  R = Show({"-l"}, {{"PATH", Root + "/nowhere"}}, true);
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_FALSE(FileExists(Paged()));
  EXPECT_NE(R.Out.find(ExitTitle), std::string::npos);
}

TEST_F(IntShowPager, ThePagerNeverChangesTheExitStatus) {
  struct {
    const char *What;
    std::vector<std::string> Args;
    std::string Pager;
    int Code;
  } Cases[] = {
      // The user quits after the first screen: a closed pipe is no error.
      {"a pager quit early", {"-l"}, "head -c 100 > '" + Root + "/paged'", 0},
      {"a pager that reads nothing", {"-l"}, "true", 0},
      {"a pager that fails", {"21"}, "cat > /dev/null; exit 3", 0},
      {"nothing found", {"21/FFFF"}, "cat > '" + Root + "/paged'", 1},
      {"a usage error", {"--bad"}, "cat > '" + Root + "/paged'", 2},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.What);
    RemoveFile(Paged());
    TRunResult R = Show(C.Args, {{"INTSHOW_PAGER", C.Pager}}, true);
    EXPECT_EQ(R.ExitCode, C.Code) << R.Err;
    EXPECT_EQ(R.Signal, 0);
    if (C.Code == 0) {
      EXPECT_EQ(R.Err, "");
    }
    // Before an answer is found there is nothing to page: the message
    // stands on standard error alone.
    if (C.Code != 0) {
      EXPECT_FALSE(FileExists(Paged()));
      EXPECT_EQ(R.Err.compare(0, 9, "intshow: "), 0) << R.Err;
    }
  }
  // The quit pager got the start of the output.
  TRunResult R = Show({"-l"}, {{"INTSHOW_PAGER", "head -c 100 > '" + Root + "/paged'"}}, true);
  EXPECT_EQ(ReadFile(Paged()), Show({"-l"}, {}, false).Out.substr(0, 100));
}

}  // namespace
