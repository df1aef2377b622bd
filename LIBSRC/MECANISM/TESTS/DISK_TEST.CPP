#include <cstring>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "COMMON/ERROR.H"
#include "MECANISM/DISK.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class Disk : public ::testing::Test {
 protected:
  std::string Dir;
  char Name[512];
  void SetUp() override {
    Dir = MakeScratchDir("disk");
    InitError();
  }
  char *NameOf(const std::string &File) {
    std::snprintf(Name, sizeof Name, "%s/%s", Dir.c_str(), File.c_str());
    return Name;
  }
  std::string PathOf(const std::string &File) { return Dir + "/" + File; }
};

TEST_F(Disk, AccessCodesChooseTheMode) {
  WriteFile(PathOf("F.TXT"), "ab\r\ncd");
  struct {
    int16 Acces;
    int16 Code;
  } Cases[] = {{0, ERR_DISK_OPEN}, {3, ERR_DISK_OPEN}, {8, ERR_DISK_OPEN}, {11, ERR_DISK_OPEN},
               {2, 0},             {6, 0},             {14, 0},            {10, 0}};
  for (const auto &Case : Cases) {
    Error = 0;
    TStream *Marker = reinterpret_cast<TStream *>(0x1);
    TDisk D;
    D.FileHandle = Marker;
    D.Open(NameOf("F.TXT"), Case.Acces);
    EXPECT_EQ(Error, Case.Code) << Case.Acces;
    if (Case.Code != 0) {
      EXPECT_EQ(D.FileHandle, Marker) << "a rejected code leaves FileHandle alone";
      Error = 0;
      continue;
    }
    char Buffer[20];
    D.ReadLn(Buffer, sizeof Buffer);
    // 6 and 14 read text, 2 and 10 binary.
    EXPECT_STREQ(Buffer, (Case.Acces & DISK_TEXT) ? "ab" : "ab\r") << Case.Acces;
  }
}

TEST_F(Disk, MissingFileRecords110AndStillGivesTheObject) {
  TDisk *D = new TDisk(NameOf("MISSING.TXT"), DISK_READ | DISK_TEXT);
  EXPECT_EQ(Error, ERR_DISK_OPEN);
  EXPECT_EQ(D->FileHandle, nullptr);
  delete D;  // touches no stream
  EXPECT_EQ(Error, ERR_DISK_OPEN);
}

TEST_F(Disk, NameComesBackWithSlashes) {
  WriteFile(PathOf("F.TXT"), "x");
  std::string Mixed = Dir + "\\F.TXT";
  std::vector<char> Buffer(Mixed.begin(), Mixed.end());
  Buffer.push_back('\0');
  TDisk D(Buffer.data(), DISK_READ);
  EXPECT_EQ(Error, 0) << "a \\ separates too";
  EXPECT_EQ(std::string(Buffer.data()), Dir + "/F.TXT");
  std::string Refused = Dir + "\\F.TXT";
  std::vector<char> Buffer2(Refused.begin(), Refused.end());
  Buffer2.push_back('\0');
  TDisk R(Buffer2.data(), 3);
  EXPECT_EQ(std::string(Buffer2.data()), Dir + "/F.TXT");
  Error = 0;
}

TEST_F(Disk, OpenWithAnEarlierErrorStillOpensAndKeepsTheCode) {
  WriteFile(PathOf("F.TXT"), "x");
  Error = 42;
  TDisk D(NameOf("F.TXT"), DISK_READ);
  EXPECT_NE(D.FileHandle, nullptr);
  EXPECT_EQ(Error, 42);
  EXPECT_EQ(D.Position(), 0) << "Position works whatever Error holds";
  Error = 0;
}

TEST_F(Disk, ReadsAtTheEndOfTheFile) {
  WriteFile(PathOf("B.BIN"), std::string(50, 'z'));
  TDisk D(NameOf("B.BIN"), DISK_READ);
  char Buffer[105];
  D.Read(Buffer, 0);
  EXPECT_EQ(D.LastRead, 0);
  EXPECT_EQ(Error, 0);
  D.Read(Buffer, 105);
  EXPECT_EQ(D.LastRead, 50);
  EXPECT_EQ(Error, ERR_DISK_EOF);
  EXPECT_EQ(Buffer[49], 'z');
  D.LastRead = 77;
  D.Read(Buffer, 10);
  EXPECT_EQ(D.LastRead, 77) << "nothing runs while Error is set";
  Error = 0;
  D.Read(Buffer, 10);
  EXPECT_EQ(D.LastRead, 0);
  EXPECT_EQ(Error, ERR_DISK_READ);
  Error = 0;
}

TEST_F(Disk, TextLinesWithoutAFinalLineEnd) {
  WriteFile(PathOf("T.TXT"), "abc\r\nde");
  TDisk D(NameOf("T.TXT"), DISK_READ | DISK_TEXT);
  char Buffer[200];
  D.ReadLn(Buffer, 200);
  EXPECT_STREQ(Buffer, "abc");
  EXPECT_EQ(D.Position(), 5);
  D.ReadLn(Buffer, 200);
  EXPECT_STREQ(Buffer, "de");
  EXPECT_EQ(Error, 0);
  D.ReadLn(Buffer, 200);
  EXPECT_EQ(Error, ERR_DISK_EOF);
  EXPECT_STREQ(Buffer, "de");
  EXPECT_EQ(D.Position(), 7) << "Position still answers while Error is set";
  Error = 0;
}

TEST_F(Disk, LinePiecesAndOneByteBuffer) {
  WriteFile(PathOf("T.TXT"), "abcde\nxy\n");
  TDisk D(NameOf("T.TXT"), DISK_READ | DISK_TEXT);
  char Buffer[8];
  D.ReadLn(Buffer, 4);
  EXPECT_STREQ(Buffer, "abc");
  D.ReadLn(Buffer, 4);
  EXPECT_STREQ(Buffer, "de");
  EXPECT_EQ(D.Position(), 6) << "after a bare LF";
  std::strcpy(Buffer, "zz");
  D.ReadLn(Buffer, 1);
  EXPECT_STREQ(Buffer, "");
  EXPECT_EQ(D.Position(), 6);
  D.ReadLn(Buffer, 8);
  EXPECT_STREQ(Buffer, "xy");
  EXPECT_EQ(Error, 0);
}

TEST_F(Disk, LongLineIsReadAs199CharacterPieces) {
  WriteFile(PathOf("L.TXT"), std::string(250, 'q') + "\r\n");
  TDisk D(NameOf("L.TXT"), DISK_READ | DISK_TEXT);
  char Buffer[200];
  D.ReadLn(Buffer, 200);
  EXPECT_EQ(std::strlen(Buffer), 199u);
  D.ReadLn(Buffer, 200);
  EXPECT_EQ(std::strlen(Buffer), 51u);
  EXPECT_EQ(D.Position(), 252);
  EXPECT_EQ(Error, 0);
}

TEST_F(Disk, CtrlZEndsATextFile) {
  WriteFile(PathOf("Z.TXT"), "ab\x1A" "cd\r\n");
  TDisk D(NameOf("Z.TXT"), DISK_READ | DISK_TEXT);
  char Buffer[20];
  D.ReadLn(Buffer, 20);
  EXPECT_STREQ(Buffer, "ab");
  EXPECT_EQ(Error, 0);
  D.ReadLn(Buffer, 20);
  EXPECT_EQ(Error, ERR_DISK_EOF);
  Error = 0;
}

// At the end of a text file, the carriage returns left (alone, before a
// byte 26, or past the read-ahead of the stream) are no line: the buffer
// stays exactly as it was.
TEST_F(Disk, NothingLeftButCarriageReturnsLeavesTheBuffer) {
  const std::string Many(300000, '\r');
  struct {
    const char *What;
    std::string Tail;
  } Cases[] = {
      {"two CRs", "\r\r"},
      {"CRs before Ctrl-Z", "\r\r\x1A" "after"},
      {"CRs beyond the read-ahead", Many},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Error = 0;
    WriteFile(PathOf("CR.TXT"), "abc\r\n" + Case.Tail);
    TDisk D(NameOf("CR.TXT"), DISK_READ | DISK_TEXT);
    char Buffer[20];
    D.ReadLn(Buffer, 20);
    EXPECT_STREQ(Buffer, "abc");
    std::strcpy(Buffer, "XYZ");
    D.ReadLn(Buffer, 20);
    EXPECT_EQ(Error, ERR_DISK_EOF);
    EXPECT_STREQ(Buffer, "XYZ");
    Error = 0;
  }
  // Carriage returns before a line's first character are dropped as usual.
  WriteFile(PathOf("CR.TXT"), "\r\r\rabc\r\n");
  TDisk D(NameOf("CR.TXT"), DISK_READ | DISK_TEXT);
  char Buffer[20];
  D.ReadLn(Buffer, 20);
  EXPECT_STREQ(Buffer, "abc");
  EXPECT_EQ(D.Position(), 8);
}

// A read that fails is not the end of the file.
#ifndef _WIN32  // POSIX devices and processes
TEST_F(Disk, AFailingReadIsReadFailure) {
  char Mem[] = "/proc/self/mem";  // offset 0 is never mapped
  TDisk Lines(Mem, DISK_READ | DISK_TEXT);
  ASSERT_EQ(Error, 0);
  char Buffer[20] = "XYZ";
  Lines.ReadLn(Buffer, 20);
  EXPECT_EQ(Error, ERR_DISK_READ);
  Error = 0;
  TDisk Block(Mem, DISK_READ);
  Block.Read(Buffer, 10);
  EXPECT_EQ(Error, ERR_DISK_READ);
  Error = 0;
}
#endif

TEST_F(Disk, SeekResults) {
  WriteFile(PathOf("S.BIN"), "0123456789");
  TDisk D(NameOf("S.BIN"), DISK_READ);
  EXPECT_EQ(D.Seek(10, 1), 10);
  EXPECT_EQ(D.Position(), 10);
  EXPECT_EQ(D.Seek(0, 0), 0);
  EXPECT_EQ(Error, 0);
  EXPECT_EQ(D.Seek(4, 0), 4);
  EXPECT_EQ(D.Seek(-100, 1), 0);
  EXPECT_EQ(Error, ERR_DISK_SEEK);
  EXPECT_EQ(D.Seek(2, 0), 0) << "nothing moves while Error is set";
  EXPECT_EQ(D.Position(), 4);
  Error = 0;
}

TEST_F(Disk, WriteLnStoresTheLineEndOfItsKind) {
  char *Text = NameOf("W.TXT");
  {
    TDisk *D = new TDisk(Text, DISK_WRITE | DISK_TEXT);
    D->WriteLn("abc");
    EXPECT_EQ(D->Position(), 5);
    delete D;
  }
  EXPECT_EQ(ReadFile(PathOf("W.TXT")), "abc\r\n");
  TDisk *B = new TDisk(NameOf("W.BIN"), DISK_WRITE);
  B->WriteLn("abc");
  delete B;
  EXPECT_EQ(ReadFile(PathOf("W.BIN")), "abc\n");
  EXPECT_EQ(Error, 0);
}

#ifndef _WIN32  // POSIX devices and processes
TEST_F(Disk, FullDeviceRecords113Or114AndWriteLnStaysSilent) {
  char Full[] = "/dev/full";
  TDisk *D = new TDisk(Full, DISK_WRITE);
  ASSERT_EQ(Error, 0);
  std::string Big(30000, 'x');
  for (int I = 0; I < 20 && Error == 0; ++I) D->Write(Big.data(), static_cast<int16>(Big.size()));
  EXPECT_EQ(Error, ERR_DISK_WRITE);
  Error = 0;
  delete D;

  D = new TDisk(Full, DISK_WRITE);
  D->Write("abc", 3);
  EXPECT_EQ(Error, 0);
  delete D;
  EXPECT_EQ(Error, ERR_DISK_CLOSE) << "the pending bytes fail at the close";

  Error = 0;
  D = new TDisk(Full, DISK_WRITE | DISK_TEXT);
  for (int I = 0; I < 20; ++I) D->WriteLn(Big.c_str());
  EXPECT_EQ(Error, 0) << "WriteLn records nothing";
  delete D;
  Error = 0;
}
#endif

#ifndef _WIN32  // POSIX devices and processes
TEST_F(Disk, CloseWhileErrorIsSetLeavesTheStreamToTheExit) {
  std::string Path = PathOf("P.TXT");
  pid_t Pid = fork();
  if (Pid == 0) {
    InitError();
    TDisk *D = new TDisk(const_cast<char *>(Path.c_str()), DISK_WRITE | DISK_TEXT);
    D->WriteLn("pending");
    Error = ERR_DISK_WRITE;
    delete D;  // the stream stays open
    bool StillEmpty = ReadFile(Path).empty();
    std::exit(StillEmpty ? 0 : 3);  // a normal end writes it out
  }
  int Status = 0;
  waitpid(Pid, &Status, 0);
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  EXPECT_EQ(ReadFile(Path), "pending\r\n");
}
#endif

TEST_F(Disk, AnObjectWithoutStreamTouchesNoStream) {
  TDisk D(NameOf("MISSING"), DISK_READ);
  Error = 0;
  char Buffer[10];
  D.Read(Buffer, 5);
  EXPECT_EQ(Error, ERR_DISK_READ);
  Error = 0;
  D.Write("x", 1);
  EXPECT_EQ(Error, ERR_DISK_WRITE);
  Error = 0;
  EXPECT_EQ(D.Seek(1, 0), 0);
  EXPECT_EQ(Error, ERR_DISK_SEEK);
  Error = 0;
  D.ReadLn(Buffer, 10);
  EXPECT_EQ(Error, ERR_DISK_EOF);
  Error = 0;
  EXPECT_EQ(D.Position(), -1);
  D.WriteLn("x");
  D.Close();
  EXPECT_EQ(Error, 0);
}

}  // namespace
