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

}  // namespace
