#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "COMMON/BASIC.H"
#include "COMMON/ERROR.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/STREAM.H"
#include "TESTSUPPORT/RUN.H"

namespace {

std::string MessageOf(int16 Code) {
  char Message[ERROR_MESSAGE_SIZE];
  Error = Code;
  GetErrorMessage(Message);
  Error = 0;
  return Message;
}

TEST(Error, OwnMessagesAndUnknownCodes) {
  InitError();
  const std::pair<int16, const char *> Cases[] = {
      {100, "Out of Memory"},
      {110, "Impossible to open a disk file"},
      {111, "Impossible to create a disk file"},
      {112, "Impossible to read in a disk file"},
      {113, "Impossible to write in a disk file"},
      {114, "Impossible to close a disk file"},
      {115, "Impossible to seek in a disk file"},
      {116, "Found unexpected End Of File"},
      {117, "Line Too long in a disk file"},
      {118, "Programmer: No more error handlers"},
      {105, "Unknown Error n\xF8" "105"},
      {101, "Unknown Error n\xF8" "101"},
      {119, "Unknown Error n\xF8" "119"},
      {200, "Unknown Error n\xF8" "200"},  // BASIC's handler is not there yet
      {-3, "Unknown Error n\xF8-3"},
  };
  for (const auto &Case : Cases) EXPECT_EQ(MessageOf(Case.first), Case.second) << Case.first;
}

boolean AnswersDontKnow(char *Message) {
  if (Error != 105) return FALSE;
  std::strcpy(Message, "from the second handler");
  return DONTKNOW;
}

boolean AnswersLate(char *Message) {
  std::strcpy(Message, "from the third handler");
  return TRUE;
}

TEST(Error, HandlersAreAskedInOrderAndDontKnowCounts) {
  InitError();
  AddErrorHandler(AnswersDontKnow);
  AddErrorHandler(AnswersLate);
  EXPECT_EQ(MessageOf(105), "from the second handler");
  EXPECT_EQ(MessageOf(110), "Impossible to open a disk file") << "the first slot comes first";
  EXPECT_EQ(MessageOf(42), "from the third handler");
  InitError();
  EXPECT_EQ(MessageOf(42), "Unknown Error n\xF8" "42") << "InitError forgets handlers";
}

int ViewerCalls = 0;
void CountingViewer() { ++ViewerCalls; }

TEST(Error, TheTableHoldsFiftyHandlers) {
  InitError();
  ErrorViewer = CountingViewer;
  for (int I = 1; I < 50; ++I) AddErrorHandler(AnswersLate);
  EXPECT_EQ(Error, 0);
  EXPECT_EQ(ViewerCalls, 0);
  for (int I = 0; I < 5; ++I) AddErrorHandler(AnswersDontKnow);
  EXPECT_EQ(Error, ERR_NO_MORE_HANDLERS);
  EXPECT_EQ(ViewerCalls, 5);
  EXPECT_EQ(MessageOf(105), "from the third handler") << "nothing was added past 50";
}

TEST(ErrorDeath, FiftyFirstHandlerEndsTheProgram) {
  EXPECT_EXIT(
      {
        ConsoleRedetect();
        InitError();
        SetEnv("KARVOPATH", "/tmp");
        InitBasic("/bin/prog");
        for (int I = 0; I < 48; ++I) AddErrorHandler(AnswersLate);
        if (Error == 0) AddErrorHandler(AnswersLate);
      },
      ::testing::ExitedWithCode(1), "Fatal system error\nProgrammer: No more error handlers\n");
}

TEST(Error, FatalErrorWithoutErrorReturns) {
  InitError();
  FatalError();
  SUCCEED() << "still running";
  EXPECT_EQ(Error, 0);
}

#ifndef _WIN32  // a death test's child on Windows runs the whole test again, in a scratch folder of its own
TEST(ErrorDeath, FatalErrorShowsTwoRowsAndWritesOutNoFile) {
  std::string Dir = MakeScratchDir("fatal");
  std::string Name = Dir + "/PENDING.TXT";
  EXPECT_EXIT(
      {
        ConsoleRedetect();
        InitError();
        TStream *S = StreamOpen(Name.c_str(), "wt");
        StreamPrintf(S, "never written\n");
        Error = ERR_DISK_OPEN;
        FatalError();
      },
      ::testing::ExitedWithCode(1), "^Fatal system error\nImpossible to open a disk file\n\n\n$");
  EXPECT_TRUE(FileExists(Name));
  EXPECT_EQ(ReadFile(Name), "") << "an immediate exit writes out no buffer";
}
#endif

TEST(Error, SafeMAllocRefusesBlocksOf64KiBOrNegative) {
  InitError();
  for (int32 Size : {-1, 65536, 1 << 20}) {
    Error = 0;
    EXPECT_EQ(SafeMAlloc(Size), nullptr) << Size;
    EXPECT_EQ(Error, ERR_NO_MEMORY) << Size;
  }
  Error = 7;
  void *Block = SafeMAlloc(65535);
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(Error, 7) << "success leaves Error alone";
  static_cast<char *>(Block)[65534] = 1;
  SafeFree(&Block);
  EXPECT_EQ(Block, nullptr);
  SafeFree(&Block);  // a null pointer is left alone
  EXPECT_EQ(Block, nullptr);
  Error = 0;
}

}  // namespace
