// intshow --diff run for real on two releases of a small list.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "DIFF.H"
#include "TESTSUPPORT/RUN.H"

namespace {

struct TEntry {
  std::string Separator, Title, Body;
};

// The release before: five entries; the fourth holds a table.
std::vector<TEntry> OldEntries() {
  return {
      {"--------B-1000------------------------------", "INT 10 - VIDEO - SET VIDEO MODE", "\tAH = 00h\n"},
      {"--------B-100F------------------------------", "INT 10 - VIDEO - GET CURRENT VIDEO MODE",
       "\tAH = 0Fh\nReturn: AL = mode\n"},
      {"--------D-2130------------------------------", "INT 21 - DOS 2+ - GET VERSION", "\tAH = 30h\n"},
      {"--------D-214C------------------------------", "INT 21 - DOS 2+ - \"EXIT\"",
       "\tAH = 4Ch\n\nFormat of the exit code:\t(Table 00002)\n 00h\tsuccess\n"},
      {"--------D-214D------------------------------", "INT 21 - DOS 2+ - GET RETURN CODE", "\tAH = 4Dh\n"},
  };
}

std::string ListOf(const std::vector<TEntry> &Entries) {
  std::string Text = "Diff fixture\n";
  for (const TEntry &E : Entries) Text += E.Separator + "\n" + E.Title + "\n" + E.Body;
  return Text;
}

std::string Folder(const std::string &Interrupts, const std::string &Ports) {
  std::string Dir = MakeScratchDir("diff");
  WriteFile(Dir + "/INTERRUP.LST", Interrupts);
  if (!Ports.empty()) WriteFile(Dir + "/PORTS.LST", Ports);
  return Dir;
}

const char PORTS[] =
    "Ports\n----------P0060-------------------------------\nPORT 0060 - KEYBOARD DATA\nSeeAlso: PORT 0064h\n";

TRunResult Diff(const std::vector<std::string> &Args) {
  TRunOptions O;
  O.Args = {"--diff"};
  O.Args.insert(O.Args.end(), Args.begin(), Args.end());
  O.Env["KARVO_DRIVES"] = MakeScratchDir("drives");
  O.Unset = {"KARVOPATH"};
  return RunProgram(INTSHOW_PATH, O);
}

TEST(Diff, AListAgainstItselfIsTheSame) {
  std::string A = Folder(ListOf(OldEntries()), PORTS), B = Folder(ListOf(OldEntries()), PORTS);
  TRunResult R = Diff({A, B});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, "");
  R = Diff({A, A});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, "");
}

TEST(Diff, AddedRemovedChangedMovedAndATableChangedAreExactlyThese) {
  std::vector<TEntry> Old = OldEntries(), New;
  // Removed: the first. Changed: the second's text. Moved: the third, to
  // the end. The fourth's table changed, its own text the same. Added: one.
  TEntry Changed = Old[1];
  Changed.Body = "\tAH = 0Fh\nReturn: AL = mode\n\tBH = page\n";
  TEntry Table = Old[3];
  Table.Body = "\tAH = 4Ch\n\nFormat of the exit code:\t(Table 00002)\n 00h\tsuccess\n 01h\tfailure\n";
  TEntry Added{"--------D-2162------------------------------", "INT 21 - DOS 3+ - GET PSP ADDRESS", "\tAH = 62h\n"};
  New = {Changed, Table, Old[4], Added, Old[2]};
  std::string A = Folder(ListOf(Old), PORTS), B = Folder(ListOf(New), PORTS);
  TRunResult R = Diff({A, B});
  EXPECT_EQ(R.ExitCode, 1) << R.Err;
  EXPECT_EQ(R.Out, "INT 10: 1 removed, 1 changed\n"
                   "INT 21: 1 added, 1 moved, 1 table changed\n"
                   "\n"
                   "removed: " + A + "/INTERRUP.LST:2: INT 10/AH=00h: INT 10 - VIDEO - SET VIDEO MODE\n"
                   "changed: " + B + "/INTERRUP.LST:2: INT 10/AH=0Fh: INT 10 - VIDEO - GET CURRENT VIDEO MODE "
                   "(line 5 before)\n"
                   "added: " + B + "/INTERRUP.LST:17: INT 21/AH=62h: INT 21 - DOS 3+ - GET PSP ADDRESS\n"
                   "moved: " + B + "/INTERRUP.LST:20: INT 21/AH=30h: INT 21 - DOS 2+ - GET VERSION (line 9 before)\n"
                   "table changed: " + B + "/INTERRUP.LST:11: table 00002 (line 16 before)\n");

  // -v: the changed entry's and table's lines as a unified diff.
  R = Diff({"-v", A, B});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Out.find("--- " + A + "/INTERRUP.LST:5\n+++ " + B + "/INTERRUP.LST:2\n"
                       "@@ -2,3 +2,4 @@\n"
                       " INT 10 - VIDEO - GET CURRENT VIDEO MODE\n"
                       " \tAH = 0Fh\n"
                       " Return: AL = mode\n"
                       "+\tBH = page\n"),
            std::string::npos)
      << R.Out;
  EXPECT_NE(R.Out.find("@@ -1,2 +1,3 @@\n Format of the exit code:\t(Table 00002)\n  00h\tsuccess\n+ 01h\tfailure\n"),
            std::string::npos)
      << R.Out;

  // A companion list compared too; one missing in the old release is all
  // added.
  std::string C = Folder(ListOf(Old), "");
  R = Diff({C, A});
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Out, "PORTS.LST: 2 added\n\n"
                   "added: " + A + "/PORTS.LST:1: (the text before the first entry)\n"
                   "added: " + A + "/PORTS.LST:2: PORT 0060 - KEYBOARD DATA\n");
}

TEST(Diff, FoldersThatCannotBeReadAreAnError) {
  std::string A = Folder(ListOf(OldEntries()), PORTS);
  TRunResult R = Diff({A, A + "/missing"});
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Err, "intshow: cannot read the folder " + A + "/missing\n");
  R = Diff({A});
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_NE(R.Err.find("--diff takes two folders"), std::string::npos) << R.Err;
}

TEST(Diff, UnifiedDiffKeepsThreeLinesOfContext) {
  std::vector<std::string> A = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  std::vector<std::string> B = A;
  B[0] = "one";
  B[9] = "ten";
  EXPECT_EQ(UnifiedDiff(A, A), "");
  EXPECT_EQ(UnifiedDiff(A, B), "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n");
  EXPECT_EQ(UnifiedDiff({}, {"a"}), "@@ -0,0 +1,1 @@\n+a\n");
}

}  // namespace

namespace {

// --json: the same changes as the report, one object each.
TEST(Diff, TheChangesAsJson) {
  std::vector<TEntry> Old = OldEntries();
  TEntry Changed = Old[1];
  Changed.Body = "\tAH = 0Fh\nReturn: AL = mode\n\tBH = page\n";
  TEntry Added{"--------D-2162------------------------------", "INT 21 - DOS 3+ - GET PSP ADDRESS", "\tAH = 62h\n"};
  std::vector<TEntry> New = {Changed, Old[2], Old[3], Old[4], Added};
  std::string A = Folder(ListOf(Old), PORTS), B = Folder(ListOf(New), PORTS);
  TRunResult R = Diff({"--json", "-v", A, B});
  EXPECT_EQ(R.ExitCode, 1) << R.Err;
  EXPECT_NE(R.Out.find("\"format\": \"intshow-diff\""), std::string::npos) << R.Out;
  for (const char *Change : {"\"change\": \"removed\"", "\"change\": \"changed\"", "\"change\": \"added\""})
    EXPECT_NE(R.Out.find(Change), std::string::npos) << Change << "\n" << R.Out;
  std::size_t N = 0;
  for (std::size_t At = R.Out.find("\"change\":"); At != std::string::npos; At = R.Out.find("\"change\":", At + 1)) ++N;
  EXPECT_EQ(N, 3u) << R.Out;
  EXPECT_NE(R.Out.find("+\\tBH = page"), std::string::npos) << R.Out;
  // The same lists: no change, exit 0.
  R = Diff({"--json", A, A});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find("\"changes\": []"), std::string::npos) << R.Out;
}

}  // namespace
