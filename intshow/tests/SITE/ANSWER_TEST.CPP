// An answer too long to hold is read twice, verified and then handed on:
// the same lines as an answer held whole, and a list changed in place
// between the two readings ends it without a line of the change.
#include <gtest/gtest.h>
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
  std::vector<std::string> Whole;
  std::string Why;
  TQuery Q = Query("21", SHOW_ALL_FULL);
  ASSERT_EQ(Answer(Q, ANSWER_HELD_BYTES, Whole, Why), LOOKUP_FOUND) << Why;
  // The second reading has begun when the first line comes: a title further
  // on is then changed in place.
  std::string Changed = LongList();
  std::size_t At = Changed.find("FUNCTION 1E OF FORTY");
  ASSERT_NE(At, std::string::npos);
  Changed.replace(At, 8, "CHANGED!");
  std::vector<std::string> Lines;
  TLookupStatus S = Answer(Q, 0, Lines, Why, [&] {
    WriteFile(List, Changed);
    SetModifiedTime(List, Time);
  });
  EXPECT_EQ(S, LOOKUP_FAILED);
  EXPECT_EQ(Why, CHANGED);
  ASSERT_LT(Lines.size(), Whole.size());
  for (std::size_t I = 0; I < Lines.size(); ++I) EXPECT_EQ(Lines[I], Whole[I]) << "line " << I;
  for (const std::string &L : Lines) EXPECT_EQ(L.find("CHANGED!"), std::string::npos) << L;
}

}  // namespace

#endif
