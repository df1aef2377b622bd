#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

#include "PLATFORM/PROCESS.H"

namespace {

TEST(Process, RandomDrawsTheSameSequenceEveryRun) {
  // The generator of the DOS compilers' runtime, seeded with 1.
  EXPECT_EQ(ProcessRandom(), 346);
  EXPECT_EQ(ProcessRandom(), 130);
  EXPECT_EQ(ProcessRandom(), 10982);
  EXPECT_EQ(ProcessRandom(), 1090);
  for (int I = 0; I < 10000; ++I) {
    int R = ProcessRandom();
    ASSERT_GE(R, 0);
    ASSERT_LE(R, 32767);
  }
}

TEST(Process, OwnPathIsAFullPath) {
  const char *Path = ProcessOwnPath("relative-name");
  ASSERT_EQ(Path[0], '/');
  EXPECT_NE(std::strstr(Path, "platform_tests"), nullptr);
}

TEST(Process, ClockCountsTicksFromTheStart) {
  long First = ProcessClockTicks();
  EXPECT_GE(First, 0);
  EXPECT_GE(ProcessClockTicks(), First);
}

TEST(Process, CurrentDirRefusesASmallBuffer) {
  char Buffer[4] = "abc";
  EXPECT_FALSE(ProcessCurrentDir(Buffer, sizeof Buffer));
  EXPECT_STREQ(Buffer, "abc");
  char Big[PATH_MAX];
  ASSERT_TRUE(ProcessCurrentDir(Big, sizeof Big));
  char Expected[PATH_MAX];
  ASSERT_NE(getcwd(Expected, sizeof Expected), nullptr);
  EXPECT_STREQ(Big, Expected);
}

TEST(Process, PlatformNameIsKnown) { EXPECT_STRNE(ProcessPlatformName(), ""); }

}  // namespace
