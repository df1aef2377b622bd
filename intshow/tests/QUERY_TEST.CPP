#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

#include "QUERY.H"

namespace {

std::vector<std::string> Split(const std::string &Text) {
  std::vector<std::string> Words;
  std::istringstream In(Text);
  std::string W;
  while (In >> W) Words.push_back(W);
  return Words;
}

TEST(Query, ReferenceForms) {
  struct {
    const char *Words;
    int IntNo;
    const char *Value, *SecReg, *SecValue;
  } Cases[] = {
      {"21 4C", 0x21, "4C", "", ""},
      {"21/4C", 0x21, "4C", "", ""},
      {"INT 21/AH=4Ch", 0x21, "4C", "", ""},
      {"int 21/ah=4ch", 0x21, "4C", "", ""},
      {"2F/AX=1680h", 0x2F, "1680", "", ""},
      {"INT 10/AX=4F02h", 0x10, "4F02", "", ""},
      {"INT 10h/AX=4F02h", 0x10, "4F02", "", ""},
      {"21", 0x21, "", "", ""},
      {"INT 21", 0x21, "", "", ""},
      {"21 4b00", 0x21, "4B00", "", ""},
      {"INT 2F/AX=1216h/BX=0003h", 0x2F, "1216", "BX", "0003"},
      {"1a b1", 0x1A, "B1", "", ""},
  };
  for (const auto &Case : Cases) {
    TQuery Q;
    ASSERT_TRUE(ParseReference(Split(Case.Words), Q)) << Case.Words;
    EXPECT_EQ(Q.IntNo, Case.IntNo) << Case.Words;
    EXPECT_EQ(Q.Value, Case.Value) << Case.Words;
    EXPECT_EQ(Q.SecReg, Case.SecReg) << Case.Words;
    EXPECT_EQ(Q.SecValue, Case.SecValue) << Case.Words;
  }
}

TEST(Query, WhatIsNoReference) {
  for (const char *Words : {"", "INT", "XYZ", "123", "21 4", "21 ABCDE", "21/AH=4C00h", "21/AX=4Ch", "21/AL=4C",
                            "21 4C 01 02", "21/BX", "G1"}) {
    TQuery Q;
    EXPECT_FALSE(ParseReference(Split(Words), Q)) << Words;
  }
}

TIntListIDX Entry(int IntNo, const char *Fst, const char *Reg, const char *Sec, char Category, const char *Title) {
  TIntListIDX E{};
  E.IntNo = static_cast<byte>(IntNo);
  std::strcpy(E.FstNumber, Fst);
  std::strcpy(E.SecReg, Reg);
  std::strcpy(E.SecNumber, Sec);
  E.Category = Category;
  std::strcpy(E.Title, Title);
  return E;
}

TEST(Query, WhichEntriesAnswer) {
  TIntListIDX Exit = Entry(0x21, "4C", "--", "", 'D', "DOS 2+ - \"EXIT\" - TERMINATE");
  TIntListIDX Exec = Entry(0x21, "4B00", "BX", "12", 'D', "DOS 2+ - EXEC");
  TIntListIDX Video = Entry(0x10, "", "--", "", 'V', "VIDEO - version");
  struct {
    const char *Words;
    char Category;
    const char *Search;
    bool Exit, Exec, Video;
  } Cases[] = {
      {"21", 0, "", true, true, false},
      {"21 4C", 0, "", true, false, false},
      {"21 4c", 0, "", true, false, false},
      {"21/AX=4B00h", 0, "", false, true, false},
      {"21/AX=4B00h/BX=12h", 0, "", false, true, false},
      {"21/AX=4B00h/BX=13h", 0, "", false, false, false},
      {"21 4B", 0, "", false, false, false},  // AH=4Bh is not AX=4B00h
      {"10", 0, "", false, false, true},
      {"", 'D', "", true, true, false},
      {"", 'V', "", false, false, true},
      {"", 0, "exit", true, false, false},
      {"", 0, "VERSION", false, false, true},
      {"", 0, "dos 2+", true, true, false},
      {"21", 0, "exec", false, true, false},
      {"", 'd', "", false, false, false},  // categories keep their case
  };
  for (const auto &Case : Cases) {
    TQuery Q;
    if (*Case.Words) {
      ASSERT_TRUE(ParseReference(Split(Case.Words), Q));
    }
    Q.Category = Case.Category;
    Q.Search = Case.Search;
    std::string What = std::string(Case.Words) + " -c " + (Case.Category ? Case.Category : '-') + " -s " + Case.Search;
    EXPECT_EQ(QueryMatches(Q, Exit), Case.Exit) << What;
    EXPECT_EQ(QueryMatches(Q, Exec), Case.Exec) << What;
    EXPECT_EQ(QueryMatches(Q, Video), Case.Video) << What;
  }
}

}  // namespace
