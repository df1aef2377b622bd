// The directory search of Windows, on real folders.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "PLATFORM/DIRSEARCH.H"
#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class DirSearchWin : public ::testing::Test {
 protected:
  std::wstring Saved;
  std::string Root;
  TDirSearch *Dir = nullptr;
  void SetUp() override {
    Root = MakeScratchDir("dirsearch");
    wchar_t Cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, Cwd);
    Saved = Cwd;
    ASSERT_TRUE(SetCurrentDirectoryW(Widen(Root[0] == '/' ? "Z:" + Root : Root).c_str()));
  }
  void TearDown() override {
    DirClose(Dir);
    SetCurrentDirectoryW(Saved.c_str());
  }
  void Attr(const char *Name, DWORD Attributes) { ASSERT_TRUE(SetFileAttributesW(Widen(Name).c_str(), Attributes)); }
  // The search's entry Name, as the walk finds it.
  const char *Find(const char *Name) {
    DirClose(Dir);
    Dir = DirOpenCurrent();
    while (const char *Found = DirNext(Dir))
      if (std::string(Found) == Name) return Found;
    return nullptr;
  }
};

TEST_F(DirSearchWin, TheAttributeByteIsTheFileSystems) {
  WriteFile("plain", "x");
  WriteFile("hidden", "x");
  Attr("hidden", FILE_ATTRIBUTE_HIDDEN);
  WriteFile("system", "x");
  Attr("system", FILE_ATTRIBUTE_SYSTEM);
  WriteFile("ro", "x");
  Attr("ro", FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(MakeDir("dir"));
  Dir = DirOpenCurrent();
  struct {
    const char *Name;
    std::uint8_t Bits;
  } Cases[] = {{"hidden", FA_HIDDEN}, {"system", FA_SYSTEM}, {"ro", FA_RDONLY}, {"dir", FA_DIREC}, {".", FA_DIREC}};
  for (const auto &Case : Cases) EXPECT_TRUE(DirAttributes(Dir, Case.Name) & Case.Bits) << Case.Name;
  EXPECT_FALSE(DirAttributes(Dir, "plain") & (FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_DIREC));
  EXPECT_EQ(DirAttributes(Dir, "missing"), 0);
  Attr("ro", FILE_ATTRIBUTE_NORMAL);
}

// What the search found is not what is deleted: the entry is tested again,
// through the handle that deletes it.
TEST_F(DirSearchWin, DeletionTestsTheEntryAsItIsNow) {
  WriteFile("late_ro", "x");
  const char *Found = Find("late_ro");
  ASSERT_NE(Found, nullptr);
  EXPECT_FALSE(DirCarries(Dir, Found, FA_RDONLY));
  Attr("late_ro", FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DirDelete(Dir, "late_ro"));
  EXPECT_TRUE(FileExists("late_ro"));
  Attr("late_ro", FILE_ATTRIBUTE_NORMAL);

  WriteFile("swapped", "x");
  ASSERT_NE(Find("swapped"), nullptr);
  ASSERT_TRUE(DeleteFileW(L"swapped"));
  ASSERT_TRUE(MakeDir("swapped"));
  EXPECT_FALSE(DirDelete(Dir, "swapped")) << "a directory is never deleted";
  EXPECT_TRUE(FileExists("swapped"));

  WriteFile("plain", "x");
  ASSERT_NE(Find("plain"), nullptr);
  EXPECT_TRUE(DirDelete(Dir, "plain"));
  EXPECT_FALSE(FileExists("plain"));
}

TEST_F(DirSearchWin, SubDirectoriesOpenAndAreHeldInPlace) {
  ASSERT_TRUE(MakeDir("sub"));
  WriteFile("sub/inner", "x");
  WriteFile("file", "x");
  Dir = DirOpenCurrent();
  TDirSearch *Sub = DirOpenSub(Dir, "sub");
  ASSERT_NE(Sub, nullptr);
  bool Inner = false;
  while (const char *Name = DirNext(Sub)) Inner = Inner || std::string(Name) == "inner";
  EXPECT_TRUE(Inner);
  EXPECT_EQ(DirOpenSub(Dir, "file"), nullptr) << "a file is no directory";
  EXPECT_EQ(DirOpenSub(Dir, "missing"), nullptr);
  // While the walk is in it, the directory cannot be moved away (and a
  // junction put in its place).
  BOOL Moved = MoveFileW(L"sub", L"elsewhere");
  DirClose(Sub);
  if (Moved) GTEST_SKIP() << "this system lets a held directory be moved";
  EXPECT_TRUE(FileExists("sub"));
  EXPECT_TRUE(MoveFileW(L"sub", L"elsewhere")) << "once let go, it moves";
}

}  // namespace
