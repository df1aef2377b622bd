#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "PLATFORM/DIRSEARCH.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class DirSearch : public ::testing::Test {
 protected:
  std::string Root;
  TDirSearch *Dir = nullptr;
  std::string SavedCwd;
  void SetUp() override {
    Root = MakeScratchDir("dirsearch");
    char Cwd[4096];
    SavedCwd = getcwd(Cwd, sizeof Cwd);
    ASSERT_EQ(chdir(Root.c_str()), 0);
  }
  void TearDown() override {
    DirClose(Dir);
    if (chdir(SavedCwd.c_str()) != 0) ADD_FAILURE();
  }
  TDirSearch *Open() {
    DirClose(Dir);
    Dir = DirOpenCurrent();
    return Dir;
  }
};

TEST_F(DirSearch, AttributesFollowTheEntryKind) {
  WriteFile("file", "x");
  WriteFile(".hidden", "x");
  WriteFile("ro", "x");
  chmod("ro", 0444);
  mkdir("dir", 0777);
  mkdir(".hdir", 0777);
  ASSERT_EQ(symlink("file", "link"), 0);
  ASSERT_EQ(symlink("dir", "dirlink"), 0);
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  Open();
  struct {
    const char *Name;
    int Attr;
  } Cases[] = {
      {"file", FA_ARCH},   {".hidden", FA_ARCH | FA_HIDDEN}, {"ro", FA_ARCH | FA_RDONLY},
      {"dir", FA_DIREC},   {".hdir", FA_DIREC | FA_HIDDEN},  {"link", FA_ARCH},
      {"dirlink", FA_ARCH}, {"fifo", FA_SYSTEM},              {".", FA_DIREC},
      {"..", FA_DIREC},    {"missing", 0},
  };
  for (const auto &Case : Cases) EXPECT_EQ(DirAttributes(Dir, Case.Name), Case.Attr) << Case.Name;
}

TEST_F(DirSearch, SambaAttributesReplaceTheDerivedOnes) {
  // As Samba writes it: the text, a NUL, then a binary block that makes the
  // value longer than any small buffer.
  std::string SambaForm = std::string("0x21\0", 5) + std::string(400, '\xAA');
  struct {
    std::string Value;
    int Attr;
  } Cases[] = {
      {"0x0", 0}, {"0x20", FA_ARCH}, {"0x21", FA_ARCH | FA_RDONLY}, {"0x6", FA_HIDDEN | FA_SYSTEM},
      {"0x10", 0},          // the directory bit comes from the entry itself
      {"0xff", 0x2F},       // read-only, hidden, system, volume label and archive are taken
      {"0x8", FA_LABEL},
      // There, but not "0x" and hex digits: it cannot be read, and decides
      // as an attribute that cannot be read: read-only.
      {"junk", FA_ARCH | FA_RDONLY},
      {"  0x21", FA_ARCH | FA_RDONLY},
      {"21", FA_ARCH | FA_RDONLY},
      {"", FA_ARCH | FA_RDONLY},
      {"0x", FA_ARCH | FA_RDONLY},
      {"zz21", FA_ARCH | FA_RDONLY},
      {SambaForm, FA_ARCH | FA_RDONLY},
      {"0x2" + std::string(300, '0'), 0},  // a long text: its last four digits
  };
  for (const auto &Case : Cases) {
    WriteFile("f", "x");
    ASSERT_EQ(setxattr("f", "user.DOSATTRIB", Case.Value.data(), Case.Value.size(), 0), 0);
    Open();
    EXPECT_EQ(DirAttributes(Dir, "f"), Case.Attr) << Case.Value.substr(0, 8);
    unlink("f");
  }
  mkdir("d", 0777);
  ASSERT_EQ(setxattr("d", "user.DOSATTRIB", "0x2", 3, 0), 0);
  Open();
  EXPECT_EQ(DirAttributes(Dir, "d"), FA_DIREC | FA_HIDDEN);
}

// A Samba value that says read-only or volume label, or that cannot be
// read, keeps the file whatever its write bit.
TEST_F(DirSearch, SambaValuesThatKeepAWritableFile) {
  for (const char *Value : {"0x8", "0x28", "0x1", "  0x21", "21", "", "0x", "zz21", "junk"}) {
    WriteFile("f", "x");
    ASSERT_EQ(setxattr("f", "user.DOSATTRIB", Value, std::strlen(Value), 0), 0);
    Open();
    EXPECT_FALSE(DirDelete(Dir, "f")) << "'" << Value << "'";
    EXPECT_TRUE(FileExists("f")) << "'" << Value << "'";
    unlink("f");
  }
  WriteFile("f", "x");
  ASSERT_EQ(setxattr("f", "user.DOSATTRIB", "0x20", 4, 0), 0);
  Open();
  EXPECT_TRUE(DirDelete(Dir, "f"));
}

TEST_F(DirSearch, KindsComeFromTheSearchItself) {
  WriteFile("file", "");
  mkdir("dir", 0777);
  ASSERT_EQ(symlink("dir", "link"), 0);
  Open();
  while (const char *Name = DirNext(Dir)) {
    TEntryKind Kind = DirLastKind(Dir);
    if (Kind == KIND_UNKNOWN) continue;  // a file system that does not tell
    bool IsDir = std::string(Name) == "dir" || std::string(Name) == "." || std::string(Name) == "..";
    EXPECT_EQ(Kind, IsDir ? KIND_DIRECTORY : KIND_OTHER) << Name;
  }
}

TEST_F(DirSearch, SearchListsEveryEntryAndRewinds) {
  WriteFile("a", "");
  WriteFile("b", "");
  mkdir("c", 0777);
  Open();
  std::set<std::string> First, Second;
  while (const char *Name = DirNext(Dir)) First.insert(Name);
  DirRewind(Dir);
  while (const char *Name = DirNext(Dir)) Second.insert(Name);
  EXPECT_EQ(First, (std::set<std::string>{".", "..", "a", "b", "c"}));
  EXPECT_EQ(First, Second);
}

TEST_F(DirSearch, DeletionRefusesReadOnlyAndDirectories) {
  WriteFile("plain", "");
  WriteFile("ro", "");
  chmod("ro", 0444);
  WriteFile("samba_ro", "");
  setxattr("samba_ro", "user.DOSATTRIB", "0x21", 4, 0);
  mkdir("dir", 0777);
  ASSERT_EQ(symlink("plain", "link"), 0);
  Open();
  auto Delete = [this](const char *Name) { return DirDelete(Dir, Name); };
  EXPECT_TRUE(Delete("link"));
  EXPECT_TRUE(FileExists("plain")) << "a link is removed, never its target";
  EXPECT_TRUE(Delete("plain"));
  EXPECT_FALSE(Delete("ro"));
  EXPECT_FALSE(Delete("samba_ro"));
  EXPECT_FALSE(Delete("dir"));
  EXPECT_FALSE(Delete("missing"));
  EXPECT_FALSE(FileExists("plain"));
  EXPECT_TRUE(FileExists("ro"));
  EXPECT_TRUE(FileExists("samba_ro"));
  EXPECT_TRUE(FileExists("dir"));
}

// The quick answer from what the search told must be the full one.
TEST_F(DirSearch, CarriesAgreesWithTheWholeAttributeByte) {
  WriteFile("plain", "");
  WriteFile(".hidden", "");
  WriteFile("ro", "");
  chmod("ro", 0444);
  for (const char *Value : {"0x0", "0x1", "0x2", "0x4", "0x20", "0x21"}) {
    std::string Name = std::string("samba") + Value;
    WriteFile(Name, "");
    ASSERT_EQ(setxattr(Name.c_str(), "user.DOSATTRIB", Value, std::strlen(Value), 0), 0);
  }
  mkdir("dir", 0777);
  mkdir("rodir", 0555);
  ASSERT_EQ(symlink("plain", "link"), 0);
  ASSERT_EQ(mkfifo("fifo", 0444), 0);
  Open();
  int Checked = 0;
  while (const char *Name = DirNext(Dir)) {
    std::string Copy = Name;
    for (unsigned Bits = 1; Bits < 0x40; ++Bits) {
      // The full byte first, from the copy of the name: the quick way only
      // takes the name that the search just gave.
      bool Whole = (DirAttributes(Dir, Copy.c_str()) & Bits) != 0;
      ASSERT_EQ(DirCarries(Dir, Name, static_cast<std::uint8_t>(Bits)), Whole) << Copy << " " << Bits;
      ++Checked;
    }
  }
  EXPECT_EQ(Checked, 15 * 63);
  chmod("rodir", 0755);
}

TEST_F(DirSearch, DeletionLooksAtTheEntryAsItIsNow) {
  WriteFile("late_ro", "");
  WriteFile("late_samba", "");
  WriteFile("swapped", "");
  Open();
  for (const char *Name : {"late_ro", "late_samba", "swapped"}) ASSERT_EQ(DirAttributes(Dir, Name), FA_ARCH);
  chmod("late_ro", 0444);
  setxattr("late_samba", "user.DOSATTRIB", "0x1", 3, 0);
  unlink("swapped");
  mkdir("swapped", 0777);
  EXPECT_FALSE(DirDelete(Dir, "late_ro"));
  EXPECT_FALSE(DirDelete(Dir, "late_samba"));
  EXPECT_FALSE(DirDelete(Dir, "swapped"));
  EXPECT_TRUE(FileExists("late_ro") && FileExists("late_samba") && FileExists("swapped"));
}

TEST_F(DirSearch, SubDirectoriesOpenButLinksDoNot) {
  mkdir("dir", 0777);
  WriteFile("dir/inner", "");
  ASSERT_EQ(symlink("dir", "dirlink"), 0);
  Open();
  TDirSearch *Sub = DirOpenSub(Dir, "dir");
  ASSERT_NE(Sub, nullptr);
  std::set<std::string> Names;
  while (const char *Name = DirNext(Sub)) Names.insert(Name);
  EXPECT_EQ(Names.count("inner"), 1u);
  DirClose(Sub);
  EXPECT_EQ(DirOpenSub(Dir, "dirlink"), nullptr);
  EXPECT_EQ(DirOpenSub(Dir, "missing"), nullptr);
}

}  // namespace
