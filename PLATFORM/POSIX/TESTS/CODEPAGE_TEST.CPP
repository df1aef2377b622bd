#include <cstdlib>
#include <gtest/gtest.h>

#include "TESTSUPPORT/RUN.H"
#include "PLATFORM/CODEPAGE.H"

namespace {

std::string Convert(const std::string &S) {
  std::string Out;
  Cp437ToUtf8(S.data(), S.size(), Out);
  return Out;
}

TEST(CodePage, ProgramTextsBecomeTheSameCharactersInUtf8) {
  EXPECT_EQ(Convert("K\xF9" "A"), "K\u2219A");   // the banner's dot
  EXPECT_EQ(Convert("V2.00\xE1"), "V2.00\u00DF");  // sharp s
  EXPECT_EQ(Convert("v\x82rifient"), "v\u00E9rifient");
  EXPECT_EQ(Convert("n\xF8" "5"), "n\u00B05");
  EXPECT_EQ(Convert("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
  EXPECT_EQ(Convert("\xFF"), "\u00A0");
  EXPECT_EQ(Convert("\x80"), "\u00C7");
}

TEST(CodePage, AsciiAndControlBytesStayAsTheyAre) {
  std::string All;
  for (int C = 0; C < 0x80; ++C) All.push_back(static_cast<char>(C));
  EXPECT_EQ(Convert(All), All);
}

struct TLocaleCase {
  const char *LcAll, *LcCtype, *Lang;
  bool Utf8;
};

TEST(CodePage, LocaleIsReadFromTheFirstVariableSet) {
  const TLocaleCase Cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "C.utf8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "en_US.UTF-8", false},
      {"", "fr_FR.UTF-8", "C", true},
      {nullptr, "de_DE.ISO-8859-1", "en_US.UTF-8", false},
  };
  for (const TLocaleCase &Case : Cases) {
    SetEnv("LC_ALL", Case.LcAll);
    SetEnv("LC_CTYPE", Case.LcCtype);
    SetEnv("LANG", Case.Lang);
    EXPECT_EQ(LocaleIsUtf8(), Case.Utf8)
        << (Case.LcAll ? Case.LcAll : "-") << " " << (Case.LcCtype ? Case.LcCtype : "-") << " "
        << (Case.Lang ? Case.Lang : "-");
  }
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
}

}  // namespace
