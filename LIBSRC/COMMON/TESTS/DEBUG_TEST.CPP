#include <cstdlib>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "COMMON/DEBUG.H"
#include "TESTSUPPORT/RUN.H"

namespace {

const char HEADER[] = "KARVO 2.0. Debugging file\r\n-------------------------\r\n\r\n";

class DebugLog : public ::testing::Test {
 protected:
  std::string Drives;
  void SetUp() override {
    Drives = MakeScratchDir("debug");
    SetEnv("KARVO_DRIVES", Drives.c_str());
  }
  void TearDown() override {
    ModeDebug = 0;
    FileDebug = nullptr;
  }
  std::string Log() { return ReadFile(Drives + "/drive_c/DEBUG.TXT"); }
};

#ifndef _WIN32  // drive C: under KARVO_DRIVES is the POSIX mapping
TEST_F(DebugLog, ModeOneKeepsOneRunInTheLog) {
  WriteFile(Drives + "/drive_c/DEBUG.TXT", "an older run");
  InitDebug(1);
  EXPECT_EQ(Log(), HEADER);
  Debug("Initialisation...\n");
  EXPECT_EQ(Log(), std::string(HEADER) + "Initialisation...\r\n") << "complete as soon as Debug returns";
  Debug("value %d and %s\n", 42, "text");
  DoneDebug();
  EXPECT_EQ(Log(), std::string(HEADER) + "Initialisation...\r\nvalue 42 and text\r\n");
  EXPECT_EQ(FileDebug, nullptr) << "the log is closed between calls";
}

// A link at the log's name is never followed, whether it points to a file
// or to nothing: the log is skipped.
TEST_F(DebugLog, ALinkAtTheLogsNameIsNeverFollowed) {
  std::string Outside = MakeScratchDir("outside");
  std::string Target = Outside + "/target";
  WriteFile(Target, "not a log");
  MakeDir(Drives + "/drive_c");
  for (const std::string &To : {Target, Outside + "/nothing"}) {
    SCOPED_TRACE(To);
    RemoveFile(Drives + "/drive_c/DEBUG.TXT");
    ASSERT_EQ(symlink(To.c_str(), (Drives + "/drive_c/DEBUG.TXT").c_str()), 0);
    InitDebug(1);
    Debug("Initialisation...\n");
    DoneDebug();
    EXPECT_EQ(FileDebug, nullptr);
    EXPECT_EQ(ReadFile(Target), "not a log");
    EXPECT_FALSE(FileExists(Outside + "/nothing"));
  }
}
#endif

TEST_F(DebugLog, ModeZeroWritesOnlyToAStreamThatTheProgramGave) {
  InitDebug(0);
  Debug("nowhere\n");
  EXPECT_FALSE(FileExists(Drives + "/drive_c/DEBUG.TXT"));
  std::string Own = Drives + "/own.txt";
  FileDebug = StreamOpen(Own.c_str(), "wt");
  ASSERT_NE(FileDebug, nullptr);
  Debug("to my stream %d\n", 1);
  EXPECT_EQ(ReadFile(Own), "to my stream 1\r\n") << "written and flushed";
  StreamClose(FileDebug);
}

#ifndef _WIN32  // drive C: under KARVO_DRIVES is the POSIX mapping
TEST_F(DebugLog, AnUnopenableLogIsSkipped) {
  WriteFile(Drives + "/blocker", "");
  SetEnv("KARVO_DRIVES", (Drives + "/blocker").c_str());  // no folder can be made there
  InitDebug(1);
  Debug("lost %s\n", "quietly");
  DoneDebug();
  EXPECT_EQ(FileDebug, nullptr);
  SetEnv("KARVO_DRIVES", nullptr);
  SetEnv("HOME", nullptr);
  InitDebug(1);  // no home: no drive C:
  Debug("lost too\n");
  EXPECT_EQ(FileDebug, nullptr);
}
#endif

}  // namespace
