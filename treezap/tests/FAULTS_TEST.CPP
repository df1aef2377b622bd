// The failure table of treezap, the same on every system: a build of the
// program with the fault injector of the platform's system-call table
// (KARVO_FAULT="call:suffix"). A call that fails costs the entry it was
// about, which stays where it is; the walk goes on, and no other file is
// lost or kept by mistake.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TESTSUPPORT/RUN.H"

namespace {

#ifdef _WIN32
const std::string SEP = "\\";
#else
const std::string SEP = "/";
#endif

// The tree of every case: the sub-directories are walked before the start's
// own files, SUB/DEEP is found only through SUB's listing.
const char *const Matching[] = {"SUB/X.BAK", "SUB/Y.BAK", "SUB/DEEP/W.BAK", "OTHER/Z.BAK", "A.BAK"};
const char *const Others[] = {"SUB/KEEP.TXT", "SUB/DEEP/KEEP.TXT", "KEEP.TXT"};

class TreeZapFaults : public ::testing::Test {
 protected:
  std::string Root;
  void MakeTree() {
    Root = MakeScratchDir("zapfaults");
    for (const char *Dir : {"SUB", "SUB/DEEP", "OTHER"}) ASSERT_TRUE(MakeDir(P(Dir))) << Dir;
    for (const char *File : Matching) WriteFile(P(File), "data");
    for (const char *File : Others) WriteFile(P(File), "data");
  }
  std::string P(const std::string &Rel) { return Root + "/" + Rel; }
  // The line the program shows for the file Rel, kept for Why when it is
  // not empty.
  static std::string Shown(const std::string &Rel, const std::string &Why = "") {
    std::string Line = "." + SEP + Rel + (Why.empty() ? "" : " - kept: " + Why) + "\n";
    if (SEP != "/") std::replace(Line.begin(), Line.end(), '/', SEP[0]);
    return Line;
  }
  TRunResult Zap(const char *Fault) {
    TRunOptions O;
    O.Args = {"*.BAK"};
    O.Cwd = Root;
    O.Env["LANG"] = "C";
    O.Env["KARVO_FAULT"] = Fault;
    return RunProgram(TREEZAP_FAULTY_PATH, O);
  }
};

bool Has(const std::vector<std::string> &List, const std::string &Item) {
  return std::find(List.begin(), List.end(), Item) != List.end();
}

TEST_F(TreeZapFaults, AFailingCallKeepsItsEntryAndTheWalkGoesOn) {
  struct {
    const char *Fault;
    std::vector<std::string> Kept;    // of the matching files, those that stay
    std::vector<std::string> Hidden;  // of the matching files, those never shown
    std::string Why;                  // the reason shown on the lines of those kept
  } Cases[] = {
      // The deletion is refused: the file was shown, it stays.
      {"delete:X.BAK", {"SUB/X.BAK"}, {}, "not permitted"},
      // SUB cannot be listed: nothing in it is shown or deleted, not even
      // what lies in its sub-directory.
      {"list:SUB", {"SUB/X.BAK", "SUB/Y.BAK", "SUB/DEEP/W.BAK"}, {"SUB/X.BAK", "SUB/Y.BAK", "SUB/DEEP/W.BAK"}, ""},
      // The attributes cannot be read at the deletion: nothing is deleted on
      // a guess.
      {"attributes:X.BAK", {"SUB/X.BAK"}, {}, "attributes unreadable"},
      // A fault that hits nothing: the faulty build deletes as the program.
      {"delete:NOTHING", {}, {}, ""},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Fault);
    MakeTree();
    TRunResult R = Zap(Case.Fault);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, "");
    std::string Expected;  // the matching files shown, in any order
    for (const char *File : Matching) {
      EXPECT_EQ(FileExists(P(File)), Has(Case.Kept, File)) << File;
      std::string Line = Shown(File, Has(Case.Kept, File) ? Case.Why : "");
      bool Seen = R.Err.find(Line) != std::string::npos;
      EXPECT_EQ(Seen, !Has(Case.Hidden, File)) << File << "\n" << R.Err;
      if (!Has(Case.Hidden, File)) Expected += Line;
    }
    EXPECT_EQ(R.Err.size(), Expected.size()) << "nothing else shown:\n" << R.Err;
    // The start's own files come last: the walk went on after the fault.
    EXPECT_TRUE(R.Err.size() >= Shown("A.BAK").size() &&
                R.Err.compare(R.Err.size() - Shown("A.BAK").size(), std::string::npos, Shown("A.BAK")) == 0)
        << R.Err;
    for (const char *File : Others) EXPECT_TRUE(FileExists(P(File))) << File;
    for (const char *Dir : {"SUB", "SUB/DEEP", "OTHER"}) EXPECT_TRUE(FileExists(P(Dir))) << Dir;
  }
}

}  // namespace
