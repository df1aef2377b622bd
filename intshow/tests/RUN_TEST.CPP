// Whole runs of intshow on lists indexed by intscan.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TESTSUPPORT/RUN.H"

namespace {

// Entry texts with the cases that matter: a '!' section right after an
// entry, an entry without a function, the last entry of the list.
const char *const Lines[] = {
    "Fixture list",
    "--------!---NOTES-------------------",
    "a note before the first entry",
    "--------D-214C----------------------",
    "INT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE",
    "\tAH = 4Ch",
    "\tAL = return code (\x9B)",
    "Notes: never returns",
    "--------D-214B00BX12----------------",
    "INT 21 U - DOS 2+ - EXEC (with a second register)",
    "\tAX = 4B00h",
    "--------!---SECTION-----------------",
    "a comment section right after an entry",
    "--------V-10------------------------",
    "INT 10 - VIDEO - an entry without a function",
    "",
    "\tbody of the video entry",
    "--------D-2130----------------------",
    "INT 21 - DOS 2+ - GET VERSION",
    "\tAH = 30h",
    "Return: AL = major version",
};

std::string List(const char *LineEnd, const std::string &After = "") {
  std::string Text;
  for (const char *Line : Lines) Text += std::string(Line) + LineEnd;
  return Text + After;
}

const char ExitRow[] = "INT 21 - AH=  4C            - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE\n";
const char ExecRow[] = "INT 21 - AX=4B00 ; BX=  12  - U - DOS 2+ - EXEC (with a second register)\n";
// Eight blanks for no function, ten for no second register.
const std::string VideoRow = "INT 10 - " + std::string(8 + 10, ' ') + " - VIDEO - an entry without a function\n";
const char VersionRow[] = "INT 21 - AH=  30            - DOS 2+ - GET VERSION\n";
const char ExitLines[] =
    "INT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE\n\tAH = 4Ch\n\tAL = return code (\x9B)\nNotes: never "
    "returns\n";

class IntShow : public ::testing::Test {
 public:
  std::string Root, Drives;
  void SetUp() override {
    Root = MakeScratchDir("intshow");
    Drives = MakeScratchDir("drives");
    MakeDir(Root + "/intlist");
  }
  std::string ListPath() const { return Root + "/intlist/INTERRUP.LST"; }
  std::string IndexPath() const { return Root + "/intlist/INTERRUP.IDX"; }
  TRunResult Run(const std::string &Program, std::vector<std::string> Args, const char *Lang = "C") {
    TRunOptions O;
    O.Args = std::move(Args);
    O.Env["KARVOPATH"] = Root;
    O.Env["KARVO_DRIVES"] = Drives;
    O.Env["LANG"] = Lang;
    return RunProgram(Program, O);
  }
  void Build(const std::string &Text) {
    WriteFile(ListPath(), Text);
    ASSERT_EQ(Run(INTSCAN_PATH, {}).ExitCode, 0);
  }
  TRunResult Show(std::vector<std::string> Args, const char *Lang = "C") { return Run(INTSHOW_PATH, Args, Lang); }
  void Age(const std::string &Path, long Seconds) { ASSERT_TRUE(SetModifiedTime(Path, Seconds)); }
};

TEST_F(IntShow, LooksEntriesUpOnEveryKindOfList) {
  struct {
    const char *What;
    std::string Text;
  } Lists[] = {
      {"CR LF", List("\r\n")},
      {"LF", List("\n")},
      {"CR LF, ended by a byte 26", List("\r\n", "\x1A" "--------D-2130----\r\nINT 21 - junk\r\n")},
      {"no line end at the very end", List("\r\n").substr(0, List("\r\n").size() - 2)},
  };
  // In full: the row, then the entry's lines from its title line on.
  const std::string ExitText = std::string(ExitRow) + ExitLines;
  const std::string ExecText = std::string(ExecRow) + "INT 21 U - DOS 2+ - EXEC (with a second register)\n\tAX = 4B00h\n";
  const std::string VersionText =
      std::string(VersionRow) + "INT 21 - DOS 2+ - GET VERSION\n\tAH = 30h\nReturn: AL = major version\n";
  const std::string VideoText = VideoRow + "INT 10 - VIDEO - an entry without a function\n\n\tbody of the video entry\n";
  struct {
    std::vector<std::string> Args;
    std::string Out;
    int Code;
  } Cases[] = {
      {{"21", "4C"}, ExitText, 0},
      {{"21/4c"}, ExitText, 0},
      {{"INT 21/AH=4Ch"}, ExitText, 0},
      {{"INT", "21/AH=4Ch"}, ExitText, 0},
      {{"21/AX=4B00h"}, ExecText, 0},  // followed by a '!' section; the one entry that covers it
      {{"21", "30"}, VersionText, 0},  // the last entry
      {{"10"}, VideoText, 0},          // keyed by the interrupt alone
      {{"-r", "10"}, VideoRow, 0},
      {{"21"}, std::string(ExitRow) + ExecRow + VersionRow, 0},
      {{"-l"}, std::string(ExitRow) + ExecRow + VideoRow + VersionRow, 0},
      {{"-s", "version"}, VersionRow, 0},
      {{"--search=EXEC"}, ExecRow, 0},
      {{"-c", "V", "-l"}, VideoRow, 0},
      {{"--category", "D", "-s", "dos"}, std::string(ExitRow) + ExecRow + VersionRow, 0},
      {{"21", "4C", "-c", "V"}, "", 1},
      {{"99"}, "", 1},
      {{"21", "4D"}, "", 1},
      {{"-s", "nowhere"}, "", 1},
  };
  for (const auto &L : Lists) {
    SCOPED_TRACE(L.What);
    Build(L.Text);
    for (const auto &Case : Cases) {
      std::string Args;
      for (const std::string &A : Case.Args) Args += A + " ";
      SCOPED_TRACE(Args);
      TRunResult R = Show(Case.Args);
      EXPECT_EQ(R.ExitCode, Case.Code) << R.Err;
      EXPECT_EQ(R.Out, Case.Out);
      // Nothing found: one line that says so.
      if (Case.Code == 1)
        EXPECT_EQ(R.Err.compare(0, 18, "intshow: no entry "), 0) << R.Err;
      else
        EXPECT_EQ(R.Err, "");
      EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), Case.Code == 1 ? 1 : 0);
    }
    // Several entries in full: an empty line between them.
    TRunResult R = Show({"-c", "D", "-s", "E", "21", "4C"});
    EXPECT_EQ(R.Out, ExitText);
  }
}

TEST_F(IntShow, SeveralEntriesInFullAreSeparatedByAnEmptyLine) {
  std::string Text = List("\r\n") +
                     "--------D-214C----------------------\r\nINT 21 - OTHER DOS - EXIT AGAIN\r\n\tsecond\r\n";
  Build(Text);
  TRunResult R = Show({"21", "4C"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Out, std::string(ExitRow) + ExitLines + "\n" +
                       "INT 21 - AH=  4C            - OTHER DOS - EXIT AGAIN\nINT 21 - OTHER DOS - EXIT AGAIN\n\tsecond\n");
}

#ifndef _WIN32  // the locale of a Windows program is its console's code page
TEST_F(IntShow, TextsFollowTheLocale) {
  Build(List("\r\n"));
  EXPECT_NE(Show({"21", "4C"}, "C.UTF-8").Out.find("(\u00A2)"), std::string::npos);
  EXPECT_NE(Show({"21", "4C"}, "C").Out.find("(\x9B)"), std::string::npos);
}
#endif

TEST_F(IntShow, UsageAndVersion) {
  TRunResult Help = Show({"--help"});
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_EQ(Help.Out.compare(0, 15, "Usage: intshow "), 0);
  TRunResult Version = Show({"--version"});
  EXPECT_EQ(Version.ExitCode, 0);
  EXPECT_EQ(Version.Out, "intshow (KARVO) 2.00\n");
  Build(List("\r\n"));
  for (std::vector<std::string> Args : std::vector<std::vector<std::string>>{
           {}, {"-x"}, {"XYZ"}, {"-c"}, {"-c", "DV", "21"}, {"21", "4C", "00", "11"}, {"-s", ""}}) {
    TRunResult R = Show(Args);
    EXPECT_EQ(R.ExitCode, 2) << (Args.empty() ? "" : Args[0]);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.compare(0, 9, "intshow: "), 0) << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << "one line";
  }
}

// An index that does not match its list is refused: it would show the
// wrong entry.
TEST_F(IntShow, AStaleOrDamagedIndexIsRefused) {
  auto Byte = [](int V) { return std::string(1, static_cast<char>(V)); };
  struct {
    const char *What;
    std::function<void(IntShow &)> Spoil;
    std::vector<std::string> Args;
    const char *Says;
  } Cases[] = {
      {"the list is newer", [](IntShow &T) { T.Age(T.ListPath(), 100); }, {"21"}, "run intscan"},
      {"the list was edited, its time put back",
       [](IntShow &T) {
         std::string Text = ReadFile(T.ListPath());
         Text.replace(Text.find("\"EXIT\""), 6, "\"QUIT\"");
         WriteFile(T.ListPath(), Text);
         T.Age(T.ListPath(), -100);
       },
       {"21", "4C"},
       "run intscan"},
      {"lines were added before an entry, the time put back",
       [](IntShow &T) {
         std::string Text = ReadFile(T.ListPath());
         Text.insert(Text.find("--------D-2130"), "one more line\r\n");
         WriteFile(T.ListPath(), Text);
         T.Age(T.ListPath(), -100);
       },
       {"21", "30"},
       "run intscan"},
      {"the list was cut short, the time put back",
       [](IntShow &T) {
         WriteFile(T.ListPath(), ReadFile(T.ListPath()).substr(0, 100));
         T.Age(T.ListPath(), -100);
       },
       {"-l"},
       "run intscan"},
      {"the index is cut in a record",
       [](IntShow &T) { WriteFile(T.IndexPath(), ReadFile(T.IndexPath()).substr(0, 4 + 105 + 50)); },
       {"-l"},
       "damaged"},
      {"the count is below zero",
       [&](IntShow &T) {
         std::string I = ReadFile(T.IndexPath());
         I.replace(0, 4, Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF));
         WriteFile(T.IndexPath(), I);
       },
       {"-l"},
       "damaged"},
      {"the count says more than there is",
       [&](IntShow &T) {
         std::string I = ReadFile(T.IndexPath());
         I.replace(0, 4, Byte(5) + Byte(0) + Byte(0) + Byte(0));
         WriteFile(T.IndexPath(), I);
       },
       {"-l"},
       "damaged"},
      {"an entry's position lies past the list",
       [&](IntShow &T) {
         std::string I = ReadFile(T.IndexPath());
         I.replace(4 + 105 * 3, 4, Byte(0) + Byte(0) + Byte(1) + Byte(0));
         WriteFile(T.IndexPath(), I);
       },
       {"21", "30"},
       "run intscan"},
      {"the index is empty", [](IntShow &T) { WriteFile(T.IndexPath(), ""); }, {"-l"}, "damaged"},
      {"no index", [](IntShow &T) { RemoveFile(T.IndexPath()); }, {"-l"}, "run intscan to build it"},
      {"no list", [](IntShow &T) { RemoveFile(T.ListPath()); }, {"-l"}, "no interrupt list"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Build(List("\r\n"));
    Case.Spoil(*this);
    TRunResult R = Show(Case.Args);
    EXPECT_EQ(R.ExitCode, 2);
    EXPECT_EQ(R.Signal, 0);
    EXPECT_NE(R.Err.find(Case.Says), std::string::npos) << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << "one line";
    EXPECT_EQ(R.Out.find("EXIT"), std::string::npos) << "no wrong entry shown";
    EXPECT_EQ(R.Out.find("QUIT"), std::string::npos) << "no wrong entry shown";
  }
}

#ifndef _WIN32  // a full device
TEST_F(IntShow, OutputThatCannotBeWrittenIsNoSuccess) {
  Build(List("\r\n"));
  TRunOptions O;
  O.Args = {"-l"};
  O.Env["KARVOPATH"] = Root;
  O.StdoutFile = "/dev/full";
  TRunResult R = RunProgram(INTSHOW_PATH, O);
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Err, "intshow: the output could not be written\n");
}
#endif

TEST_F(IntShow, WithoutKarvoPath) {
  TRunOptions O;
  O.Args = {"21"};
  O.Unset.push_back("KARVOPATH");
  TRunResult R = RunProgram(INTSHOW_PATH, O);
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Err, "intshow: Environement variable KARVOPATH missing\n");
}

TEST_F(IntShow, TheSampleList) {
  Build(ReadFile(SAMPLE_LIST));
  TRunResult R = Show({"INT 21/AH=4Ch"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Out.find("END THE PROGRAM WITH A RETURN CODE\n\tAH = 4Ch\n"), std::string::npos) << R.Out;
  R = Show({"-r", "16"});
  EXPECT_EQ(R.Out, "INT 16 - " + std::string(18, ' ') + " - KEYBOARD - the last entry of the sample\n");
}

}  // namespace
