#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PLATFORM/DOSNAME.H"
#include "TESTSUPPORT/RUN.H"

namespace {

TEST(DosName, Cut83) {
  EXPECT_EQ(DosCut83("INTERRUPT.LST"), "INTERRUP.LST");
  EXPECT_EQ(DosCut83("INTERRUPT.IDX"), "INTERRUP.IDX");
  EXPECT_EQ(DosCut83("README.MARKDOWN"), "README.MAR");
  EXPECT_EQ(DosCut83("VERYLONGNAME"), "VERYLONG");
  EXPECT_EQ(DosCut83("SHORT.TXT"), "SHORT.TXT");
}

class DosNameTree : public ::testing::Test {
 protected:
  std::string Root;
  void SetUp() override {
    Root = MakeScratchDir("dosname");
    mkdir((Root + "/karvo").c_str(), 0777);
    mkdir((Root + "/karvo/intlist").c_str(), 0777);
    WriteFile(Root + "/karvo/intlist/interrup.lst", "x");
    WriteFile(Root + "/karvo/intlist/LongFileName.txt", "y");
  }
  std::string Map(const std::string &Name, bool Create = false) {
    std::string Host;
    EXPECT_TRUE(DosNameToHost(Name.c_str(), Create, Host));
    return Host;
  }
};

TEST_F(DosNameTree, ComponentsAreFoundInAnyCaseAndByTheir83Cut) {
  // The root itself is given in its own case: only what follows is DOS.
  EXPECT_EQ(Map(Root + "/KARVO/INTLIST/INTERRUPT.LST"), Root + "/karvo/intlist/interrup.lst");
  EXPECT_EQ(Map(Root + "\\karvo\\IntList\\Interrup.Lst"), Root + "/karvo/intlist/interrup.lst");
  EXPECT_EQ(Map(Root + "/karvo/intlist/LONGFILENAME.TXT"), Root + "/karvo/intlist/LongFileName.txt");
}

TEST_F(DosNameTree, ANewFileIsCreatedUnderIts83Cut) {
  EXPECT_EQ(Map(Root + "/KARVO/INTLIST/INTERRUPT.IDX", true), Root + "/karvo/intlist/INTERRUP.IDX");
  // Without creation the name is given as it stands, and the open fails.
  EXPECT_EQ(Map(Root + "/KARVO/INTLIST/INTERRUPT.IDX", false), Root + "/karvo/intlist/INTERRUPT.IDX");
}

TEST_F(DosNameTree, AnExactMatchComesFirst) {
  WriteFile(Root + "/karvo/intlist/INTERRUP.LST", "z");
  EXPECT_EQ(Map(Root + "/karvo/intlist/INTERRUP.LST"), Root + "/karvo/intlist/INTERRUP.LST");
  EXPECT_EQ(Map(Root + "/karvo/intlist/interrup.lst"), Root + "/karvo/intlist/interrup.lst");
}

TEST_F(DosNameTree, DrivesLieUnderTheDrivesFolder) {
  std::string Drives = Root + "/drives";
  setenv("KARVO_DRIVES", Drives.c_str(), 1);
  EXPECT_EQ(Map("C:/DEBUG.TXT", true), Drives + "/drive_c/DEBUG.TXT");
  struct stat St;
  EXPECT_EQ(stat((Drives + "/drive_c").c_str(), &St), 0) << "the drive root is created";
  EXPECT_EQ(Map("d:\\tools\\x.txt", true), Drives + "/drive_d/tools/x.txt");
  unsetenv("KARVO_DRIVES");
  const char *Home = std::getenv("HOME");
  std::string SavedHome = Home ? Home : "";
  setenv("HOME", (Root + "/home").c_str(), 1);
  mkdir((Root + "/home").c_str(), 0777);
  EXPECT_EQ(Map("C:/DEBUG.TXT", true), Root + "/home/.karvo/drive_c/DEBUG.TXT");
  unsetenv("HOME");
  std::string Host;
  EXPECT_FALSE(DosNameToHost("C:/DEBUG.TXT", true, Host)) << "no home, no drive";
  if (!SavedHome.empty()) setenv("HOME", SavedHome.c_str(), 1);
}

// The folder the user named is taken as it is: neither its 8.3 cut nor a
// twin in another case stands in for it. The names below it keep the DOS
// rules; a folder that does not exist so, or is forgotten, gets them all.
TEST_F(DosNameTree, TheExactFolderIsTakenAsItIs) {
  mkdir((Root + "/karvo-production").c_str(), 0777);
  mkdir((Root + "/karvo-pr").c_str(), 0777);
  mkdir((Root + "/Karvo").c_str(), 0777);
  std::string Upper = Root;
  for (char &C : Upper)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  struct {
    const char *Named;   // as the user wrote it
    const char *Folder;  // what it is taken as
  } Cases[] = {{"/karvo-production", "/karvo-production"}, {"/karvo", "/karvo"}, {"/Karvo", "/Karvo"}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Named);
    std::string Dos = Upper + Case.Named;
    for (char &C : Dos)
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    Dos += "/";
    EXPECT_TRUE(DosSetExactFolder(Dos.c_str(), (Root + Case.Named).c_str()));
    EXPECT_EQ(Map(Dos + "SUB/FILE.TXT"), Root + Case.Folder + "/SUB/FILE.TXT");
    EXPECT_EQ(Map(Dos + "INTERRUPT.IDX", true), Root + Case.Folder + "/INTERRUP.IDX") << "the rules below it";
  }
  EXPECT_EQ(Map(Upper + "/KARVO/INTLIST/INTERRUPT.LST"), Root + "/Karvo/INTLIST/INTERRUPT.LST");
  // The DOS rules for all of a name whose folder is not the one kept: of
  // the twins, the first in byte order.
  EXPECT_EQ(Map(Root + "/KARVO/INTLIST/INTERRUPT.LST"), Root + "/Karvo/INTLIST/INTERRUPT.LST");
  EXPECT_TRUE(DosSetExactFolder((Upper + "/KARVO/").c_str(), (Root + "/karvo").c_str()));
  EXPECT_EQ(Map(Upper + "/KARVO/INTLIST/INTERRUPT.LST"), Root + "/karvo/intlist/interrup.lst");
  // A folder that does not exist so is not kept, and the rules find one.
  std::string Missing = Upper + "/KARVO-PRODUCTION-NEXT/";
  EXPECT_FALSE(DosSetExactFolder(Missing.c_str(), (Root + "/karvo-production-next").c_str()));
  EXPECT_EQ(Map(Missing + "X"), Root + "/karvo-pr/X");
  EXPECT_FALSE(DosSetExactFolder("C:/TOOLS/", "C:/TOOLS")) << "a drive name is a DOS name";
  EXPECT_FALSE(DosSetExactFolder((Upper + "/F/").c_str(), (Root + "/karvo/intlist/interrup.lst").c_str()))
      << "a file is no folder";
  DosSetExactFolder(nullptr, nullptr);
}

}  // namespace
