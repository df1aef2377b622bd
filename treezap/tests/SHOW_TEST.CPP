// How treezap shows a path on a terminal, and a size.
#include <gtest/gtest.h>

#include "SHOW.H"

namespace {

TEST(Show, APathThatCouldDriveATerminalIsQuotedAsLsDoes) {
  struct {
    std::string Path;
    bool Utf8;
    std::string Shown;
  } Cases[] = {
      {"./plain.BAK", true, "./plain.BAK"},
      {"./it's.BAK", true, "./it's.BAK"},  // nothing to escape: as it is
      {"./a\x1b]0;x\a.BAK", true, "'./a'$'\\033'']0;x'$'\\a''.BAK'"},
      {"./it's\r.BAK", true, "'./it'\\''s'$'\\r''.BAK'"},
      {"./\x7f\t.BAK", true, "'./'$'\\177\\t''.BAK'"},
      {"./\xe2\x82\xac.BAK", true, "./\xe2\x82\xac.BAK"},         // a character
      {"./\xe2\x82.BAK", true, "'./'$'\\342\\202''.BAK'"},          // cut short
      {"./\xed\xa0\x80.BAK", true, "'./'$'\\355\\240\\200''.BAK'"},  // a surrogate
      {"./\xe2\x82\xac.BAK", false, "'./'$'\\342\\202\\254''.BAK'"},  // not a character outside UTF-8
      {"./end\n", true, "'./end'$'\\n'"},
  };
  for (const auto &Case : Cases) EXPECT_EQ(TerminalSafe(Case.Path, Case.Utf8), Case.Shown) << Case.Shown;
}

TEST(Show, SizesAsPeopleReadThem) {
  struct {
    unsigned long long Bytes;
    const char *Text;
  } Cases[] = {{0, "0 bytes"}, {1, "1 byte"}, {1023, "1023 bytes"}, {1024, "1.0 KiB"}, {1536, "1.5 KiB"},
               {5ULL << 20, "5.0 MiB"}, {3ULL << 40, "3.0 TiB"}};
  for (const auto &Case : Cases) EXPECT_EQ(SizeText(Case.Bytes), Case.Text) << Case.Bytes;
}

}  // namespace
