#include <climits>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "COMMON/BASIC.H"
#include "COMMON/DEBUG.H"
#include "COMMON/ERROR.H"
#include "TESTSUPPORT/RUN.H"

namespace {

int ViewerCalls = 0;
int16 ViewerError = 0;
void RecordingViewer() {
  ++ViewerCalls;
  ViewerError = Error;
}

class Basic : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnv("KARVO_DRIVES", MakeScratchDir("basic").c_str());
    InitDebug(0);
    InitError();
    ErrorViewer = RecordingViewer;
    ViewerCalls = 0;
  }
  void TearDown() override { DoneBasic(); }
};

TEST_F(Basic, PathsAreDerivedFromTheEnvironmentAndTheProgramPath) {
  struct {
    const char *Value, *Arg, *Karvo, *App;
  } Cases[] = {
      {"c:\\tools\\lib", "C:\\TOOLS\\BIN\\PROG.EXE", "C:/TOOLS/LIB/", "C:/TOOLS/BIN/"},
      {"c:\\tools\\lib\\", "/usr/local/bin/intscan", "C:/TOOLS/LIB/", "/USR/LOCAL/BIN/"},
      {"/home/me/karvo", "intscan", "/HOME/ME/KARVO/", ""},
      {"/data/\xC3\xA9t\xC3\xA9", "/x/y", "/DATA/\xC3\xA9T\xC3\xA9/", "/X/"},
  };
  for (const auto &Case : Cases) {
    Error = 0;
    SetEnv("KARVOPATH", Case.Value);
    InitBasic(Case.Arg);
    EXPECT_EQ(Error, 0);
    EXPECT_STREQ(KarvoPath, Case.Karvo) << Case.Value;
    EXPECT_STREQ(AppPath, Case.App) << Case.Arg;
    DoneBasic();
    EXPECT_EQ(KarvoPath, nullptr);
    EXPECT_EQ(AppPath, nullptr);
    InitError();
    ErrorViewer = RecordingViewer;
  }
  EXPECT_EQ(ViewerCalls, 0);
}

// An empty value names no folder: it is a missing one.
TEST_F(Basic, MissingKarvoPathGoesToTheViewer) {
  for (const char *Value : {static_cast<const char *>(nullptr), ""}) {
    SCOPED_TRACE(Value == nullptr ? "unset" : "empty");
    Error = 0;
    ViewerCalls = 0;
    SetEnv("KARVOPATH", Value);
    InitBasic("/bin/prog");
    EXPECT_EQ(ViewerCalls, 1);
    EXPECT_EQ(ViewerError, ERR_NO_KARVOPATH);
    char Message[ERROR_MESSAGE_SIZE];
    GetErrorMessage(Message);
    EXPECT_STREQ(Message, "Environement variable KARVOPATH missing");
    DoneBasic();
    InitError();
    ErrorViewer = RecordingViewer;
  }
}

TEST_F(Basic, PathsThatDoNotFitAreRefusedNeverCut) {
  std::string Fits(298, 'a');
  SetEnv("KARVOPATH", Fits.c_str());
  InitBasic("/bin/prog");
  EXPECT_EQ(ViewerCalls, 0);
  EXPECT_EQ(std::strlen(KarvoPath), 299u);
  DoneBasic();

  SetEnv("KARVOPATH", (Fits + "a").c_str());
  InitBasic("/bin/prog");
  EXPECT_EQ(ViewerCalls, 1);
  EXPECT_EQ(ViewerError, ERR_PATH_TOO_LONG);
  char Message[ERROR_MESSAGE_SIZE];
  GetErrorMessage(Message);
  EXPECT_STREQ(Message, "Path too long for the system areas");
  DoneBasic();

  Error = 0;
  SetEnv("KARVOPATH", "/k");
  InitBasic(("/" + std::string(299, 'p')).c_str());
  EXPECT_EQ(ViewerCalls, 2);
  EXPECT_EQ(ViewerError, ERR_PATH_TOO_LONG);
}

TEST_F(Basic, DoneBasicTwiceIsHarmless) {
  SetEnv("KARVOPATH", "/k");
  InitBasic("/bin/prog");
  DoneBasic();
  DoneBasic();
  EXPECT_EQ(KarvoPath, nullptr);
}

#ifndef _WIN32  // drive C: under KARVO_DRIVES is the POSIX mapping
TEST_F(Basic, InitBasicLogsThePaths) {
  std::string Drives = MakeScratchDir("basiclog");
  SetEnv("KARVO_DRIVES", Drives.c_str());
  InitDebug(1);
  SetEnv("KARVOPATH", "/k");
  InitBasic("/bin/prog");
  EXPECT_EQ(ReadFile(Drives + "/drive_c/DEBUG.TXT"),
            "KARVO 2.0. Debugging file\r\n-------------------------\r\n\r\n"
            "  BASIC...     KarvoPath      = /K/\r\n"
            "               AppPath        = /BIN/\r\n");
  InitDebug(0);
}
#endif

TEST(BasicUtilities, Separators) {
  char S[] = "a/b\\c//d";
  ToAntiSlash(S);
  EXPECT_STREQ(S, "a\\b\\c\\\\d");
  ToSlash(S);
  EXPECT_STREQ(S, "a/b/c//d");
}

#ifndef _WIN32  // POSIX paths
TEST(BasicUtilities, CurrentDirectory) {
  char Buffer[PATH_BLOCK_SIZE];
  char Saved[PATH_MAX];
  ASSERT_NE(getcwd(Saved, sizeof Saved), nullptr);
  ASSERT_EQ(chdir("/"), 0);
  GetCurDir(Buffer);
  EXPECT_STREQ(Buffer, "/");
  ASSERT_EQ(chdir("/usr/bin"), 0);
  GetCurDir(Buffer);
  EXPECT_STREQ(Buffer, "/usr/bin");
  // A directory whose path does not fit leaves the buffer as it was.
  std::string Deep = MakeScratchDir("curdir");
  for (int I = 0; I < 4; ++I) {
    Deep += "/" + std::string(90, 'd');
    ASSERT_EQ(mkdir(Deep.c_str(), 0777), 0);
  }
  ASSERT_EQ(chdir(Deep.c_str()), 0);
  std::strcpy(Buffer, "unchanged");
  GetCurDir(Buffer);
  EXPECT_STREQ(Buffer, "unchanged");
  ASSERT_EQ(chdir(Saved), 0);
}
#endif

TEST(BasicUtilities, RandomStaysInItsRange) {
  EXPECT_EQ(Random(0), 0);
  // The first draws of the generator are 346, 130, 10982.
  EXPECT_EQ(Random(32767), 130 * 32767 / 32768);
  EXPECT_EQ(Random(100), 10982 * 100 / 32768);
  for (int I = 0; I < 5000; ++I) {
    int16 R = Random(10);
    ASSERT_GE(R, 0);
    ASSERT_LT(R, 10);
    int16 N = Random(-5);
    ASSERT_GT(N, -5);
    ASSERT_LE(N, 0);
  }
}

TEST(BasicUtilities, TicksBecomeHundredths) {
  EXPECT_EQ(TicksToHundredths(0), 0);
  EXPECT_EQ(TicksToHundredths(1), 5);
  EXPECT_EQ(TicksToHundredths(18), 98);
  EXPECT_EQ(TicksToHundredths(182), 1000);
  EXPECT_GE(GetTime(), 0);
}

TEST(BasicUtilities, DelayWaitsAtLeastItsCount) {
  Delay(0);
  Delay(-10);
  int32 Start = GetTime();
  Delay(6);
  EXPECT_GE(GetTime() - Start, 6);
}

TEST(BasicUtilities, RemoveTabs) {
  struct {
    const char *In;
    int16 TabLength;
    int Size;
    const char *Out;
  } Cases[] = {
      {"a\tb", 3, 100, "a   b"},
      {"\t\t", 3, 100, "      "},
      {"a\tb\tc", 0, 100, "abc"},
      {"no tabs", 3, 100, "no tabs"},
      {"\tx", 10, 100, "          x"},
      {"a\tb", 11, 100, "a\tb"},   // outside 0 to 10: unchanged
      {"a\tb", -1, 100, "a\tb"},
      {"a\tb\tc", 3, 8, "a   b  "},  // cut to the caller's buffer
  };
  for (const auto &Case : Cases) {
    char Buffer[100];
    std::strcpy(Buffer, Case.In);
    RemoveTABS(Buffer, Case.TabLength, Case.Size);
    EXPECT_STREQ(Buffer, Case.Out) << Case.In << " " << Case.TabLength;
  }
  // The work buffer holds 499 characters at most.
  char Big[1000];
  std::memset(Big, '\t', 300);
  Big[300] = '\0';
  RemoveTABS(Big, 3, sizeof Big);
  EXPECT_EQ(std::string(Big), std::string(499, ' '));
}

}  // namespace
