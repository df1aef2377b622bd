// An answer too long to hold is read twice, verified and then handed on:
// the same lines as an answer held whole, and a list changed in place
// between the two readings ends it without a line of the change.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "ANSWER.H"
#include "TESTSUPPORT/LISTROOT.H"

#ifndef _WIN32  // the library is opened on the host's names, which POSIX takes as DOS names

namespace {

// Forty entries of INT 21, a table in one, and some of INT 2F.
std::string LongList() {
  std::string L = "The long list\r\n";
  for (int N = 0; N < 40; ++N) {
    char Sep[64], Title[96];
    std::snprintf(Sep, sizeof Sep, "--------D-21%02X------------------------------\r\n", N);
    std::snprintf(Title, sizeof Title, "INT 21 - DOS 2+ - FUNCTION %02X OF FORTY\r\n", N);
    L += Sep;
    L += Title;
    L += "Return: CF clear if successful\r\n";
    if (N == 7) L += "(Table 01007)\r\nValues for something:\r\n 00h none\r\n";
    L += "SeeAlso: AH=00h\r\n";
  }
  for (int N = 0; N < 5; ++N) {
    char Sep[64];
    std::snprintf(Sep, sizeof Sep, "--------U-2F%02X------------------------------\r\n", N);
    L += Sep;
    L += "INT 2F - MULTIPLEX - SOMETHING ELSE\r\n";
  }
  return L;
}

struct TLongAnswer : ::testing::Test {
  TListRoot Root{"answer"};
  std::string List = Root.Lists() + "/interrup.lst", Index = Root.Lists() + "/interrup.idx";
  void SetUp() override {
    Root.Put("INTERRUP.LST", LongList());
    ASSERT_EQ(Root.Run(INTSCAN_PATH, {}).ExitCode, 0);
  }
  TLookupStatus Answer(const TQuery &Q, std::size_t Held, std::vector<std::string> &Lines, std::string &Why,
                       const std::function<void()> &AfterFirst = nullptr) {
    Lines.clear();
    return AnswerQuery(Q, List.c_str(), Index.c_str(), [&](const std::string &L) {
      Lines.push_back(L);
      if (Lines.size() == 1 && AfterFirst) AfterFirst();
    }, Why, Held);
  }
  // Q's long answer, read twice: once the second reading has begun, Was
  // in File becomes Now (of its size), File's time kept. The answer ends
  // with CHANGED after lines of the answer held whole, none of the change.
  void ExpectNothingOfAChange(const TQuery &Q, const std::string &File, const std::string &Was, const std::string &Now,
                              long Time) {
    std::vector<std::string> Whole, Lines;
    std::string Why;
    ASSERT_EQ(Answer(Q, ANSWER_HELD_BYTES, Whole, Why), LOOKUP_FOUND) << Why;
    std::string Bytes = ReadFile(File);
    std::size_t At = Bytes.find(Was);
    ASSERT_NE(At, std::string::npos) << Was;
    ASSERT_EQ(Was.size(), Now.size());
    Bytes.replace(At, Was.size(), Now);
    TLookupStatus S = Answer(Q, 0, Lines, Why, [&] {
      WriteFile(File, Bytes);
      SetModifiedTime(File, Time);
    });
    EXPECT_EQ(S, LOOKUP_FAILED);
    EXPECT_EQ(Why, CHANGED);
    ASSERT_LT(Lines.size(), Whole.size());
    for (std::size_t I = 0; I < Lines.size(); ++I) EXPECT_EQ(Lines[I], Whole[I]) << "line " << I;
    for (const std::string &L : Lines) EXPECT_EQ(L.find(Now), std::string::npos) << L;
  }
};

TQuery Query(const char *Ref, TShow Show = SHOW_BY_RULE, bool List = false) {
  TQuery Q;
  Q.Show = Show;
  Q.List = List;
  if (Ref != nullptr) {
    EXPECT_TRUE(ParseReference(Ref, Q.Ref)) << Ref;
    Q.HaveRef = true;
  }
  return Q;
}

TEST_F(TLongAnswer, ReadTwiceItIsTheAnswerHeldWhole) {
  struct {
    const char *Ref;
    TShow Show;
    bool List;
  } Cases[] = {
      {"21", SHOW_ALL_FULL, false}, {"21", SHOW_BY_RULE, false}, {"21/07", SHOW_BY_RULE, false},
      {"#01007", SHOW_BY_RULE, false}, {nullptr, SHOW_BY_RULE, true}, {nullptr, SHOW_ALL_FULL, true},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Ref != nullptr ? Case.Ref : "-l");
    TQuery Q = Query(Case.Ref, Case.Show, Case.List);
    std::vector<std::string> Held, Twice;
    std::string Why;
    ASSERT_EQ(Answer(Q, ANSWER_HELD_BYTES, Held, Why), LOOKUP_FOUND) << Why;
    ASSERT_EQ(Answer(Q, 0, Twice, Why), LOOKUP_FOUND) << Why;
    EXPECT_EQ(Twice, Held);
    EXPECT_FALSE(Held.empty());
  }
  // -f 21 holds every entry of INT 21 in full, its rows first.
  std::vector<std::string> Lines;
  std::string Why;
  ASSERT_EQ(Answer(Query("21", SHOW_ALL_FULL), 0, Lines, Why), LOOKUP_FOUND);
  int Titles = 0;
  for (const std::string &L : Lines) Titles += L.compare(0, 16, "INT 21 - DOS 2+ ") == 0;
  EXPECT_EQ(Titles, 40);
}

TEST_F(TLongAnswer, AListChangedInPlaceBetweenTheReadingsHandsOnNothingOfTheChange) {
  // The list with a time of its own, and its index built after it: a change
  // that keeps its size and that time shows in its bytes alone.
  const long Time = -100;  // seconds from now
  ASSERT_TRUE(SetModifiedTime(List, Time));
  ASSERT_EQ(Root.Run(INTSCAN_PATH, {}).ExitCode, 0);
  // The second reading has begun when the first line comes: a title further
  // on is then changed in place.
  ExpectNothingOfAChange(Query("21", SHOW_ALL_FULL), List, "FUNCTION 1E OF FORTY", "CHANGED! 1E OF FORTY", Time);
}

TEST_F(TLongAnswer, AnIndexChangedInPlaceBetweenTheReadingsHandsOnNoRowOfTheChange) {
  // Rows are made from their records alone: between the readings of a long
  // row answer a record of the index is changed in place (its size and
  // time kept). The index is longer than the reader reads ahead, so the
  // second reading sees the change.
  std::string Long = "The long list\r\n";
  for (int N = 0; N < 2000; ++N) {
    char Entry[160];
    std::snprintf(Entry, sizeof Entry, "--------D-%02X%02X------------------------------\r\nINT %02X - ENTRY %04d\r\n",
                  0x20 + N / 256, N % 256, 0x20 + N / 256, N);
    Long += Entry;
  }
  Root.Put("INTERRUP.LST", Long);
  ASSERT_EQ(Root.Run(INTSCAN_PATH, {}).ExitCode, 0);
  const long Time = -50;  // the index's, after the list's
  const std::string Built = Root.Lists() + "/INTERRUP.IDX";  // as the host names it
  ASSERT_TRUE(SetModifiedTime(List, Time - 50));
  ASSERT_TRUE(SetModifiedTime(Built, Time));
  ExpectNothingOfAChange(Query(nullptr, SHOW_BY_RULE, true), Built, "ENTRY 1900", "CHANGED!!!", Time);
}

// Line numbers and table markers from one reading of the list, checked
// against the text itself: CRLF lines, a marker across the reader's block
// boundary, places past the end, a marker after the end of the text.
TEST(ListPlaces, LineNumbersAndTableMarkersAsTheTextHasThem) {
  TListRoot Root("places");
  std::string L = "The list\r\n--------D-2100------------------------------\r\nINT 21 - DOS 1+ - TERMINATE PROGRAM\r\n";
  while (L.size() < 65536 - 9) L += "filler line of the list\r\n";
  L.resize(65536 - 9, 'x');
  L += "(Table 01001)\r\n";  // across the first 65,536 bytes
  for (int N = 0; N < 3000; ++N) L += "more\r\n";
  L += "--------D-2101------------------------------\r\nINT 21 - DOS 1+ - READ CHARACTER\r\n(Table 01002)\r\n";
  std::size_t TextEnd = L.size();
  L += "\x1A(Table 01003)\r\n";
  Root.Put("INTERRUP.LST", L);
  ASSERT_EQ(Root.Run(INTSCAN_PATH, {}).ExitCode, 0);
  TIntListFiles Files;
  std::string Why;
  ASSERT_TRUE(Files.Open((Root.Lists() + "/interrup.lst").c_str(), (Root.Lists() + "/interrup.idx").c_str(), Why))
      << Why;

  std::vector<long> At = {static_cast<long>(L.size()) + 100, 0, 65535, 65536, 10, 9, static_cast<long>(TextEnd) - 3,
                          65528, 1, static_cast<long>(L.size()) - 1};
  std::vector<long> Numbers;
  ASSERT_TRUE(Files.LineNumbers(At, Numbers));
  ASSERT_EQ(Numbers.size(), At.size());
  for (std::size_t I = 0; I < At.size(); ++I) {
    std::size_t Upto = std::min(L.size(), static_cast<std::size_t>(At[I]));
    EXPECT_EQ(Numbers[I], 1 + std::count(L.begin(), L.begin() + static_cast<long>(Upto), '\n')) << "byte " << At[I];
  }
  EXPECT_EQ(Files.LineStart(65536 - 9 + 3), static_cast<long>(L.rfind("\n", 65536 - 10) + 1));

  std::vector<long> Markers;
  ASSERT_TRUE(Files.TableMarkers({1002, 1001, 1003, 7, 1001}, Markers));
  std::vector<long> Expected = {static_cast<long>(L.find("(Table 01002)")), 65536 - 9, -1, -1, 65536 - 9};
  EXPECT_EQ(Markers, Expected);
  // The table across the block boundary is the one the text answer shows.
  std::vector<std::string> Lines;
  ASSERT_TRUE(Files.TableLines(1001, [&Lines](const std::string &Line) { Lines.push_back(Line); }));
  ASSERT_FALSE(Lines.empty());
  EXPECT_NE(Lines[0].find("(Table 01001)"), std::string::npos);
}

}  // namespace

#endif
