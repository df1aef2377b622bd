#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "COMMON/BASIC.H"
#include "COMMON/ERROR.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/STREAM.H"
#include "TESTSUPPORT/RUN.H"
#include "TOOLBOX/INTLIST/INDEX.H"

namespace {

TIntListIDX Make(byte IntNo, const char *Fst, const char *Reg, const char *Sec) {
  TIntListIDX E;
  std::memset(&E, 0, sizeof E);
  E.IntNo = IntNo;
  std::strcpy(E.FstNumber, Fst);
  std::strcpy(E.SecReg, Reg);
  std::strcpy(E.SecNumber, Sec);
  return E;
}

TEST(Description, PiecesStandInFixedColumns) {
  struct {
    byte IntNo;
    const char *Fst, *Reg, *Sec, *Text;
  } Cases[] = {
      {0x21, "4C", "--", "", "INT 21 - AH=  4C           "},
      {0x21, "4B00", "BX", "12", "INT 21 - AX=4B00 ; BX=  12 "},
      {0x10, "", "--", "", "INT 10 -                   "},
      {0x2F, "12", "CX", "0003", "INT 2F - AH=  12 ; CX=0003 "},
      {0x00, "4", "--", "", "INT 00 -                   "},
      {0xFF, "4C0", "--", "123", "INT FF -                   "},
      {0x0A, "B1", "AX", "1", "INT 0A - AH=  B1           "},
  };
  for (const auto &Case : Cases) {
    char Str[DESCRIPTION_SIZE + 8];
    std::memset(Str, '#', sizeof Str);
    BuildIntListIDXDescription(Make(Case.IntNo, Case.Fst, Case.Reg, Case.Sec), Str);
    EXPECT_STREQ(Str, Case.Text);
    EXPECT_EQ(std::strlen(Str), 27u);
  }
}

TEST(Description, FieldsWithoutTheirNulStayInTheirBytes) {
  TIntListIDX E = Make(0x21, "", "", "");
  std::memset(E.FstNumber, 'A', sizeof E.FstNumber);
  std::memset(E.SecReg, 'R', sizeof E.SecReg);
  std::memset(E.SecNumber, 'S', sizeof E.SecNumber);
  char Str[DESCRIPTION_SIZE];
  BuildIntListIDXDescription(E, Str);
  EXPECT_STREQ(Str, "INT 21 - AX=AAAA ; RR=SSSS ");
}

TEST(Record, IsStoredAs105LittleEndianBytes) {
  TIntListIDX E = Make(0x2F, "12", "CX", "0003");
  E.Position = 0x01020304;
  E.Category = 'D';
  std::strcpy(E.Special, "U");
  std::strcpy(E.Title, "TITLE");
  byte B[INTLIST_IDX_SIZE];
  IntListIDXToBytes(E, B);
  EXPECT_EQ(B[0], 0x04);
  EXPECT_EQ(B[3], 0x01);
  EXPECT_EQ(B[4], 0x2F);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(B + 5), 3), std::string("12\0", 3));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(B + 10), 5), std::string("0003\0", 5));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(B + 15), 3), std::string("CX\0", 3));
  EXPECT_EQ(B[18], 'D');
  EXPECT_EQ(std::string(reinterpret_cast<char *>(B + 19), 2), std::string("U\0", 2));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(B + 25), 6), std::string("TITLE\0", 6));
  TIntListIDX Back;
  IntListIDXFromBytes(B, Back);
  EXPECT_EQ(std::memcmp(&Back.Position, &E.Position, 4), 0);
  EXPECT_STREQ(Back.Title, "TITLE");
  EXPECT_EQ(Back.IntNo, 0x2F);
}

class IndexAccess : public ::testing::Test {
 protected:
  std::string Root;
  char Karvo[PATH_BLOCK_SIZE];
  void SetUp() override {
    Root = MakeScratchDir("index");
    MakeDir(Root + "/intlist");
    std::snprintf(Karvo, sizeof Karvo, "%s/", Root.c_str());
    KarvoPath = Karvo;
    InitError();
  }
  void TearDown() override {
    DoneIDX();
    KarvoPath = nullptr;
  }
  void WriteIndex(int32 Count, int Records, const std::string &Extra = "") {
    std::string Bytes(4, '\0');
    for (int I = 0; I < 4; ++I) Bytes[I] = static_cast<char>(static_cast<word32>(Count) >> (8 * I));
    for (int N = 0; N < Records; ++N) {
      TIntListIDX E = Make(static_cast<byte>(N), "4C", "--", "");
      E.Position = 1000 + N;
      std::snprintf(E.Title, sizeof E.Title, "entry %d", N);
      byte B[INTLIST_IDX_SIZE];
      IntListIDXToBytes(E, B);
      Bytes.append(reinterpret_cast<char *>(B), INTLIST_IDX_SIZE);
    }
    WriteFile(Root + "/intlist/INTERRUP.IDX", Bytes + Extra);
  }
};

TEST_F(IndexAccess, RecordsAreReadByNumber) {
  WriteIndex(3, 3);
  InitIDX();
  ASSERT_EQ(Error, 0);
  EXPECT_EQ(IDXEntriesNumber, 3);
  TIntListIDX E;
  for (int32 N : {2, 0, 1}) {
    GetIntListIDX(E, N);
    ASSERT_EQ(Error, 0);
    EXPECT_EQ(E.Position, 1000 + N);
    EXPECT_EQ(E.IntNo, N);
    EXPECT_EQ(std::string(E.Title), "entry " + std::to_string(N));
  }
  DoneIDX();
  EXPECT_EQ(IDXEntriesNumber, 3) << "the count stays after DoneIDX";
}

// A list four times the real one has 35,012 entries: the numbers go past
// what 16 bits hold.
TEST_F(IndexAccess, RecordsPast32767AreRead) {
  WriteIndex(35012, 35012);
  InitIDX();
  ASSERT_EQ(Error, 0);
  TIntListIDX E;
  for (int32 N : {32767, 32768, 35011, 40000 - 5000}) {
    GetIntListIDX(E, N);
    ASSERT_EQ(Error, 0) << N;
    EXPECT_EQ(E.Position, 1000 + N);
    EXPECT_EQ(std::string(E.Title), "entry " + std::to_string(N));
  }
  GetIntListIDX(E, 35012);
  EXPECT_EQ(Error, ERR_DISK_SEEK) << "past the count";
  Error = 0;
  DoneIDX();
}

TEST_F(IndexAccess, NumbersOutsideTheIndexLeaveTheEntryAlone) {
  WriteIndex(2, 2);
  InitIDX();
  TIntListIDX E = Make(0x99, "XX", "YY", "ZZ");
  for (int32 N : {-1, 2, 300, 70000}) {
    Error = 0;
    GetIntListIDX(E, N);
    EXPECT_NE(Error, 0) << N;
    EXPECT_EQ(E.IntNo, 0x99) << N;
  }
  Error = 0;
}

TEST_F(IndexAccess, ATruncatedRecordLeavesTheEntryAlone) {
  WriteIndex(2, 1, std::string(50, 'x'));
  InitIDX();
  TIntListIDX E = Make(0x99, "XX", "YY", "ZZ");
  GetIntListIDX(E, 1);
  EXPECT_EQ(Error, ERR_DISK_EOF);
  EXPECT_EQ(E.IntNo, 0x99);
  Error = 0;
}

TEST_F(IndexAccess, ShortIndexesLeaveTheirCode) {
  WriteIndex(0, 0);
  WriteFile(Root + "/intlist/INTERRUP.IDX", "");
  InitIDX();
  EXPECT_EQ(Error, ERR_DISK_READ);
  DoneIDX();
  Error = 0;
  WriteFile(Root + "/intlist/INTERRUP.IDX", "ab");
  InitIDX();
  EXPECT_EQ(Error, ERR_DISK_EOF);
  Error = 0;
}

TEST_F(IndexAccess, GetWithoutAnOpenIndexRecordsACode) {
  TIntListIDX E = Make(0x99, "XX", "YY", "ZZ");
  GetIntListIDX(E, 0);
  EXPECT_EQ(Error, ERR_DISK_READ);
  EXPECT_EQ(E.IntNo, 0x99);
  Error = 0;
}

TEST_F(IndexAccess, AMissingIndexIsFatal) {
  EXPECT_EXIT(
      {
        ConsoleRedetect();
        InitIDX();
      },
      ::testing::ExitedWithCode(1), "Fatal system error\nImpossible to open a disk file\n");
}

// The positions of the index are signed 32-bit: a list of 2^31 bytes or
// more is refused, one byte less is taken. The lists are sparse files.
TEST_F(IndexAccess, AListTooLargeForThePositionsIsRefused) {
  struct {
    long long Size;
    int16 Code;
  } Cases[] = {{0, 0}, {0x7FFFFFFFLL, 0}, {0x80000000LL, ERR_LIST_TOO_LARGE}, {0x100000010LL, ERR_LIST_TOO_LARGE}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Size);
    if (Case.Size - 1 > LONG_MAX) continue;  // a seek this far needs a wider long
    std::string List = Root + "/intlist/INTERRUP.LST";
    WriteFile(List, "");
    if (Case.Size > 0) {
      TStream *S = StreamOpen(List.c_str(), "wb");
      ASSERT_NE(S, nullptr);
      ASSERT_EQ(StreamSeek(S, static_cast<long>(Case.Size - 1), 0), 0);
      ASSERT_EQ(StreamWrite("x", 1, S), 1u);
      ASSERT_EQ(StreamClose(S), 0);
    }
    Error = 0;
    std::string Name = List;
    TDisk File(&Name[0], DISK_READ | DISK_TEXT);
    ASSERT_EQ(Error, 0);
    CheckIntListSize(File);
    EXPECT_EQ(Error, Case.Code);
    if (Error != 0) {
      char Message[ERROR_MESSAGE_SIZE];
      GetErrorMessage(Message);
      EXPECT_STREQ(Message, "Interrupt list of 2 GiB or more: too large for its index");
    }
    Error = 0;
  }
}

}  // namespace
