// Whole runs of treezap as a Windows program, on real trees with the file
// system's own attributes.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TESTSUPPORT/RUN.H"

namespace {

std::wstring Wide(const std::string &Path) {
  std::string P = !Path.empty() && Path[0] == '/' ? "Z:" + Path : Path;
  return std::wstring(P.begin(), P.end());
}

// Wine keeps hidden and system itself, takes read-only from the file mode
// and reports archive on every file.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class TreeZapWin : public ::testing::Test {
 protected:
  std::string Root;
  void SetUp() override { Root = MakeScratchDir("tree"); }
  std::string P(const std::string &Rel) { return Root + "/" + Rel; }
  void Dir(const std::string &Rel) { ASSERT_TRUE(MakeDir(P(Rel))) << Rel; }
  void File(const std::string &Rel) { WriteFile(P(Rel), "data"); }
  void Attr(const std::string &Rel, DWORD Attributes) {
    ASSERT_TRUE(SetFileAttributesW(Wide(P(Rel)).c_str(), Attributes)) << Rel;
  }
  bool Exists(const std::string &Rel) { return FileExists(P(Rel)); }
  TRunResult Zap(const std::vector<std::string> &Args) {
    TRunOptions O;
    O.Args = Args;
    O.Cwd = Root;
    return RunProgram(TREEZAP_PATH, O);
  }
};

TEST_F(TreeZapWin, SubDirectoriesFirstAndNoDirectoryRemoved) {
  File("A.BAK");
  Dir("SUB1");
  File("SUB1/X.BAK");
  File("SUB1/KEEP.TXT");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, ".\\SUB1\\X.BAK\n.\\A.BAK\n");
  EXPECT_FALSE(Exists("A.BAK") || Exists("SUB1/X.BAK"));
  EXPECT_TRUE(Exists("SUB1/KEEP.TXT") && Exists("SUB1"));
}

TEST_F(TreeZapWin, TheFileSystemsAttributesDecide) {
  File("RO.BAK");
  Attr("RO.BAK", FILE_ATTRIBUTE_READONLY);
  File("HIDDEN.BAK");
  Attr("HIDDEN.BAK", FILE_ATTRIBUTE_HIDDEN);
  File("SYSTEM.BAK");
  Attr("SYSTEM.BAK", FILE_ATTRIBUTE_SYSTEM);
  File("PLAIN.BAK");
  TRunResult R = Zap({"*.bak"});
  EXPECT_EQ(R.ExitCode, 0);
  for (const char *Shown : {".\\RO.BAK\n", ".\\HIDDEN.BAK\n", ".\\SYSTEM.BAK\n", ".\\PLAIN.BAK\n"})
    EXPECT_NE(R.Err.find(Shown), std::string::npos) << Shown;
  EXPECT_TRUE(Exists("RO.BAK")) << "read-only is shown and kept";
  EXPECT_FALSE(Exists("HIDDEN.BAK"));
  EXPECT_FALSE(Exists("SYSTEM.BAK"));
  EXPECT_FALSE(Exists("PLAIN.BAK"));
  Attr("RO.BAK", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(TreeZapWin, AFileWithoutAnyBitStays) {
  if (UnderWine()) GTEST_SKIP() << "Wine reports the archive bit on every file";
  File("NOARCH.BAK");
  Attr("NOARCH.BAK", FILE_ATTRIBUTE_NORMAL);
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.Err, "");
  EXPECT_TRUE(Exists("NOARCH.BAK"));
}

TEST_F(TreeZapWin, LinksInsideTheTreeAreNeverEntered) {
  Dir("SUB");
  File("SUB/ONCE.BAK");
  // Wine 8 answers yes and makes nothing: the case runs where links are made.
  if (!CreateSymbolicLinkW(Wide(P("SUBLINK")).c_str(), L"SUB", SYMBOLIC_LINK_FLAG_DIRECTORY) || !Exists("SUBLINK"))
    GTEST_SKIP() << "no symbolic link can be made here";
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, ".\\SUB\\ONCE.BAK\n") << "the link is not entered";
  EXPECT_TRUE(Exists("SUBLINK"));
}

TEST_F(TreeZapWin, NamesMatchInAnyCase) {
  File("upper.BAK");
  File("LOWER.bak");
  TRunResult R = Zap({"*.bAk"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists("upper.BAK") || Exists("LOWER.bak"));
}

TEST_F(TreeZapWin, UsageAndRefusedFilters) {
  TRunResult R = Zap({});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err.compare(0, 58, "TREEZAP Filtre - Copyright (c) 2026 KARVO Project Authors\n"), 0) << R.Err;
  File("A.BAK");
  for (const char *Bad : {"C:*.BAK", "sub\\*.BAK"}) {
    TRunResult Refused = Zap({Bad});
    EXPECT_EQ(Refused.ExitCode, 1) << Bad;
  }
  EXPECT_TRUE(Exists("A.BAK"));
}

}  // namespace
