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
  EXPECT_EQ(FirstArgument(2, Args), Long) << "never cut: a long filter is refused whole";
}

TEST(Filtre, InUtf8AQuestionMarkIsOneCharacter) {
  struct {
    const char *Filtre, *Name;
    bool Utf8, Match;
  } Cases[] = {
      {"?.BAK", "\xC3\xA9.BAK", true, true},         // é
      {"?.BAK", "\xC3\xA9.BAK", false, false},       // two bytes without UTF-8
      {"??.BAK", "\xC3\xA9.BAK", false, true},
      {"??.BAK", "\xC3\xA9.BAK", true, true},        // the second '?' matches nothing
      {"?.BAK", "\xE2\x82\xAC.BAK", true, true},     // three bytes
      {"?.BAK", "\xF0\x9F\x98\x80.BAK", true, true}, // four
      {"?.BAK", "\xC3.BAK", true, true},             // a lone lead byte is one character
      {"?.BAK", "\xC3\xC3.BAK", true, false},        // two of them are two
      {"?.BAK", "\xE0\x80\x80.BAK", true, false},    // overlong: three characters
      {"?.BAK", "\xED\xA0\x80.BAK", true, false},    // a surrogate: three
      {"?.BAK", "\xC3\xA9\xC3\xA9.BAK", true, false},
      {"A.?", "a.\xC3\xA9", true, true},             // in the extension too
      {"A.?", "a.\xC3\xA9", false, false},
      {"\xC3\xA9?.TXT", "\xC3\xA9\xC3\xA0.txt", true, true},
      {"\xC3\x89.TXT", "\xC3\xA9.txt", true, false},  // case is ASCII only
      // A stray byte of the filter is one character: it never matches the
      // first byte of a longer sequence, only the same stray byte.
      {"\xE9*.TXT", "\xE9\x9C\x80\xE8\xA6\x81.txt", true, false},  // 需要
      {"\xE9*.TXT", "\xE9\x9C\x80\xE8\xA6\x81.txt", false, true},  // bytes without UTF-8
      {"\xE9*.TXT", "\xE9t\xE9.txt", true, true},
      {"\xE9.TXT", "\xE9.txt", true, true},
      {"\xC3.TXT", "\xC3\xA9.txt", true, false},
      {"A\xC3.TXT", "A\xC3\xA9.txt", true, false},
      {"\xC3\xA9.TXT", "\xC3.txt", true, false},  // nor does a sequence match a stray byte
      {"\xE2\x82*.TXT", "\xE2\x82\xAC.txt", true, false},  // a cut sequence is two stray bytes
      {"\xE2\x82\xAC*", "\xE2\x82\xACuro", true, true},
  };
  for (const auto &Case : Cases)
    EXPECT_EQ(FiltreMatches(Case.Filtre, Case.Name, Case.Utf8), Case.Match)
        << Case.Filtre << " / " << Case.Name << (Case.Utf8 ? " UTF-8" : "");
}

// The 255 limit counts characters as '?' does.
TEST(Filtre, LengthInCharactersOfTheLocale) {
  std::string E128;
  for (int I = 0; I < 128; ++I) E128 += "\xC3\xA9";
  struct {
    std::string Filtre;
    bool Utf8;
    std::size_t Length;
  } Cases[] = {
      {"*.BAK", true, 5},   {"*.BAK", false, 5}, {E128, true, 128},  {E128, false, 256},
      {"\xE9\xE9", true, 2}, {"\xE2\x82\xAC", true, 1}, {"\xE2\x82", true, 2}, {"", true, 0},
  };
  for (const auto &Case : Cases) EXPECT_EQ(FiltreLength(Case.Filtre, Case.Utf8), Case.Length) << Case.Filtre;
}

TEST(Filtre, HelpAndVersionWords) {
  for (const char *Help : {"--help", "-h", "/?"}) EXPECT_EQ(FirstWordKind(Help), WORD_HELP) << Help;
  EXPECT_EQ(FirstWordKind("--version"), WORD_VERSION);
  for (const char *Filtre : {"*.BAK", "-H", "--HELP", "--help*", "-help", "/h", "?", "--Version", "-v", "--"})
    EXPECT_EQ(FirstWordKind(Filtre), WORD_FILTRE) << Filtre;
}

TEST(Filtre, DrivesAndDirectoriesAreRefused) {
  EXPECT_TRUE(FiltreIsPlain("*.BAK"));
  EXPECT_TRUE(FiltreIsPlain(".."));
  for (const char *Bad : {"C:*.BAK", "sub/*.BAK", "..\\*.*", "/etc/*", "a:b"})
    EXPECT_FALSE(FiltreIsPlain(Bad)) << Bad;
}

}  // namespace
