// The scan rules, on small lists run through the real scan loop.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "COMMON/ERROR.H"
#include "SCAN.H"
#include "TESTSUPPORT/RUN.H"

namespace {

void NoRow(const char *) {}

struct TExpect {
  char Category;
  int IntNo;
  const char *Fst, *Reg, *Sec, *Special, *Title;
  long Position;  // -1: not checked
};

struct TScan {
  int32 Count = 0;
  std::string Index;
  std::vector<TIntListIDX> Records;
};

TScan Scan(const std::string &List) {
  static int Serial = 0;
  std::string Dir = MakeScratchDir("scan");
  std::string ListName = Dir + "/LIST.LST";
  std::string IndexName = Dir + "/INDEX" + std::to_string(Serial++) + ".IDX";
  WriteFile(ListName, List);
  InitError();
  TDisk *File = new TDisk(const_cast<char *>(ListName.c_str()), DISK_READ | DISK_TEXT);
  TDisk *FileIDX = new TDisk(const_cast<char *>(IndexName.c_str()), DISK_WRITE);
  EXPECT_EQ(Error, 0);
  byte Zero[4] = {0, 0, 0, 0};
  FileIDX->Write(Zero, 4);
  TScan Result;
  ScanList(*File, *FileIDX, Result.Count, NoRow);
  EXPECT_EQ(Error, ERR_DISK_EOF) << "the end of the list ends the scan";
  Error = 0;
  delete FileIDX;
  delete File;
  Result.Index = ReadFile(IndexName);
  EXPECT_EQ(Result.Index.size(), 4 + 105u * static_cast<std::size_t>(Result.Count));
  for (int32 N = 0; N < Result.Count; ++N) {
    TIntListIDX E;
    IntListIDXFromBytes(reinterpret_cast<const byte *>(Result.Index.data()) + 4 + 105 * N, E);
    Result.Records.push_back(E);
  }
  return Result;
}

void Check(const std::string &List, const std::vector<TExpect> &Expected, const char *What) {
  SCOPED_TRACE(What);
  TScan S = Scan(List);
  ASSERT_EQ(S.Count, static_cast<int32>(Expected.size()));
  for (std::size_t I = 0; I < Expected.size(); ++I) {
    const TIntListIDX &E = S.Records[I];
    const TExpect &X = Expected[I];
    SCOPED_TRACE("record " + std::to_string(I));
    EXPECT_EQ(E.Category, X.Category);
    EXPECT_EQ(E.IntNo, X.IntNo);
    EXPECT_STREQ(E.FstNumber, X.Fst);
    EXPECT_STREQ(E.SecReg, X.Reg);
    EXPECT_STREQ(E.SecNumber, X.Sec);
    EXPECT_STREQ(E.Special, X.Special);
    EXPECT_STREQ(E.Title, X.Title);
    if (X.Position >= 0) {
      EXPECT_EQ(E.Position, X.Position);
    }
  }
}

TEST(ScanRules, ListsWithoutEntries) {
  Check("", {}, "empty list");
  Check("just text\r\nand more\r\n", {}, "no separator");
  Check("-------\r\n------- D-21\r\n", {}, "seven dashes");
  Check("--------!---COMMENT---\r\ncomment title\r\n", {}, "marked '!'");
  Check("--------D-214C----------\r\n", {}, "ends right after a separator");
}

TEST(ScanRules, SeparatorFields) {
  Check("--------D-214C------------\r\nINT 21 - DOS - EXIT\r\n",
        {{'D', 0x21, "4C", "--", "", "", "DOS - EXIT", 49}}, "AH only");
  Check("--------D-214B00BX12------\nINT 21 - LOAD\n",
        {{'D', 0x21, "4B00", "BX", "12", "", "LOAD", 41}}, "AX and a second register, LF line ends");
  Check("--------D-2F12--CX0003----\r\nt - x\r\n",
        {{'D', 0x2F, "12", "CX", "0003", "", "", -1}}, "title line too short for a title");
  Check("--------B-10--------------\r\nINT 10 - VIDEO\r\n",
        {{'B', 0x10, "", "--", "", "", "VIDEO", -1}}, "no function");
  Check("--------x-ff4---------\r\nINT FF - x\r\n", {{'x', 0xFF, "4", "--", "", "", "x", -1}},
        "lower-case hex, 4---");
  Check("--------D-5x4C00\r\nINT 05 - y\r\n", {{'D', 0x05, "4C00", "", "", "", "y", -1}},
        "one hex digit, line ends before 16");
  Check("--------D- 7\r\nINT 07 - z\r\n", {{'D', 0x07, "", "", "", "", "z", -1}}, "blank then digit");
  Check("--------D-G1\r\nINT ?? - z\r\n", {{'D', 0, "", "", "", "", "z", -1}}, "no hex digit");
  Check("--------\r\nINT ?? - z\r\n", {{'\0', 0, "", "", "", "", "z", -1}}, "exactly eight dashes");
  Check("--------D-21------------------\r\nINT 21 - six dashes\r\n",
        {{'D', 0x21, "", "--", "", "", "six dashes", -1}}, "16-21 all dashes");
}

TEST(ScanRules, TitleLines) {
  const std::string Sep = "--------D-2130------------\r\n";
  Check(Sep + "INT 21 -    spaced title\r\n", {{'D', 0x21, "30", "--", "", "", "spaced title", -1}},
        "dash at 7");
  Check(Sep + "INT 21 U -   undocumented\r\n", {{'D', 0x21, "30", "--", "", "U", "undocumented", -1}},
        "letter, blank, dash, blanks");
  Check(Sep + "INT 21  XTITLE\r\n", {{'D', 0x21, "30", "--", "", "", "TITLE", -1}}, "blank at 7");
  Check(Sep + "INT 21 LONGFLAG - flags\r\n", {{'D', 0x21, "30", "--", "", "LONGF", "flags", -1}},
        "flag word cut to 5");
  Check(Sep + "INT 21 NOBLANKHERE\r\n", {{'D', 0x21, "30", "--", "", "NOBLA", "", -1}},
        "no blank from 7");
  Check(Sep + "INT 21 X \r\n", {{'D', 0x21, "30", "--", "", "X", "", -1}}, "blank is the last character");
  Check(Sep + "INT 21\r\n", {{'D', 0x21, "30", "--", "", "", "", -1}}, "seven characters");
  Check(Sep + "INT 21 - a\tb\t\tc\r\n", {{'D', 0x21, "30", "--", "", "", "a   b      c", -1}},
        "tabs become three blanks");
  std::string Long(120, 'L');
  Check(Sep + "INT 21 - " + Long + "\r\n", {{'D', 0x21, "30", "--", "", "", std::string(79, 'L').c_str(), -1}},
        "title cut to 79");
  std::string Tabs(100, '\t');
  Check(Sep + "INT 21 - " + Tabs + "end\r\n", {{'D', 0x21, "30", "--", "", "", std::string(79, ' ').c_str(), -1}},
        "tabs past the work buffer");
}

TEST(ScanRules, WhereEntriesBegin) {
  Check("--------D-2101----\r\n--------D-2102----\r\nbody\r\n",
        {{'D', 0x21, "01", "--", "", "", "D-2102----", -1}}, "a separator as a title line opens no entry");
  Check("--------!---NOTE----\r\n--------D-2102----\r\nINT 21 - after\r\n",
        {{'D', 0x21, "02", "--", "", "", "after", -1}}, "the line after a '!' divider is looked at");
  Check("--------D-2101----\r\nINT 21 - one\r\n--------!---X---\r\nskip\r\n--------D-2103----\r\nINT 21 - three",
        {{'D', 0x21, "01", "--", "", "", "one", -1}, {'D', 0x21, "03", "--", "", "", "three", -1}},
        "last line without a line end");
  std::string Piece(199, 'x');
  Check(Piece + "--------D-2104----\r\nINT 21 - from a long line\r\n",
        {{'D', 0x21, "04", "--", "", "", "from a long line", -1}}, "the second piece of a long line");
  Check(std::string(195, 'y') + "--------D-2104----\r\nINT 21 - hidden\r\n", {},
        "dashes inside the first piece open nothing");
}

TEST(ScanRules, PositionIsTheLineAfterTheTitle) {
  const std::string List = "--------D-2101----\r\nINT 21 - one\r\nbody line\r\n--------D-2102----\nINT 21 - two\nbody\n";
  TScan S = Scan(List);
  ASSERT_EQ(S.Count, 2);
  EXPECT_EQ(S.Records[0].Position, 20 + 14) << "both lines and their CR LF";
  EXPECT_EQ(List.substr(static_cast<std::size_t>(S.Records[0].Position), 9), "body line");
  EXPECT_EQ(List.substr(static_cast<std::size_t>(S.Records[1].Position), 4), "body");
}

TEST(ScanRules, SameListGivesTheSameBytesAndClearedRecords) {
  const std::string List =
      "--------D-214B00BX12----\r\nINT 21 U - " + std::string(70, 'T') + "\r\n--------D-21\r\nINT 21 - t\r\n";
  TScan A = Scan(List);
  TScan B = Scan(List);
  EXPECT_EQ(A.Index, B.Index);
  ASSERT_EQ(A.Count, 2);
  const std::string Second = A.Index.substr(4 + 105, 105);
  // Everything after each text's NUL is zero: nothing is left from the first entry.
  EXPECT_EQ(Second.substr(25 + 2), std::string(78, '\0'));
  EXPECT_EQ(Second.substr(5, 5), std::string(5, '\0'));
  EXPECT_EQ(Second.substr(19, 6), std::string(6, '\0'));
}

TEST(ScanRules, AFailedRecordEndsTheScanWithoutCountingIt) {
  std::string Dir = MakeScratchDir("scanfail");
  std::string ListName = Dir + "/LIST.LST";
  std::string List;
  for (int I = 0; I < 2000; ++I) List += "--------D-2101----\r\nINT 21 - entry\r\n";
  WriteFile(ListName, List);
  InitError();
  TDisk File(const_cast<char *>(ListName.c_str()), DISK_READ | DISK_TEXT);
  char Full[] = "/dev/full";
  TDisk FileIDX(Full, DISK_WRITE);
  int32 Count = 0;
  ScanList(File, FileIDX, Count, NoRow);
  EXPECT_EQ(Error, ERR_DISK_WRITE);
  EXPECT_LT(Count, 2000);
  EXPECT_GT(Count, 0) << "the records before the full buffer were taken";
  Error = 0;
}

}  // namespace
