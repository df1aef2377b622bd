#include <gtest/gtest.h>

#include "FILTRE.H"

namespace {

TEST(Filtre, WildcardRules) {
  struct {
    const char *Filtre, *Name;
    bool Match;
  } Cases[] = {
      {"*.BAK", "a.bak", true},      {"*.BAK", "X.Y.BAK", true},    {"*.BAK", "a.bak2", false},
      {"*.BAK", "BAK", false},       {"*.bak", "OLD.BAK", true},    {"*.*", "anything", true},
      {"*.*", "a.b.c", true},        {"*.*", ".hidden", true},      {"*", "noext", true},
      {"*", "a.txt", false},         {"*.", "noext", true},         {"*.", "a.txt", false},
      {"A?.TXT", "A.TXT", true},     {"A?.TXT", "AB.TXT", true},    {"A?.TXT", "ABC.TXT", false},
      {"A??", "A", true},            {"A?C", "AC", false},          {"A*Z.TXT", "ABC.TXT", true},
      {"A*Z.TXT", "XBZ.TXT", false}, {"*.B?K", "x.bk", false},       {"*.B?K", "x.bak", true},
      {"*.B?K", "x.bakk", false},    {"FILE.TXT", "file.txt", true}, {"FILE.TXT", "file.tx", false},
      {"?", "", true},               {"*.BAK", ".bak", true},       {"\xE9*.*", "\xE9t\xE9.txt", true},
  };
  for (const auto &Case : Cases)
    EXPECT_EQ(FiltreMatches(Case.Filtre, Case.Name), Case.Match) << Case.Filtre << " / " << Case.Name;
}

TEST(Filtre, FirstRunAboveBlankInTheArguments) {
  struct {
    std::vector<const char *> Args;
    const char *Filtre;
  } Cases[] = {
      {{"treezap"}, ""},
      {{"treezap", "   "}, ""},
      {{"treezap", "", "\t"}, ""},
      {{"treezap", "*.BAK"}, "*.BAK"},
      {{"treezap", "*.BAK", "*.TMP"}, "*.BAK"},
      {{"treezap", "  *.BAK more"}, "*.BAK"},
      {{"treezap", " ", "x\ty"}, "x"},
      {{"treezap", "\"*.BAK\""}, "\"*.BAK\""},
  };
  for (const auto &Case : Cases)
    EXPECT_EQ(FirstArgument(static_cast<int>(Case.Args.size()), Case.Args.data()), Case.Filtre);
  std::string Long(300, 'x');
  const char *Args[] = {"treezap", Long.c_str()};
  EXPECT_EQ(FirstArgument(2, Args).size(), FILTRE_MAX);
}

TEST(Filtre, DrivesAndDirectoriesAreRefused) {
  EXPECT_TRUE(FiltreIsPlain("*.BAK"));
  EXPECT_TRUE(FiltreIsPlain(".."));
  for (const char *Bad : {"C:*.BAK", "sub/*.BAK", "..\\*.*", "/etc/*", "a:b"})
    EXPECT_FALSE(FiltreIsPlain(Bad)) << Bad;
}

}  // namespace
