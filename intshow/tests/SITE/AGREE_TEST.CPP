// One table of references answered by the terminal's lookup (through the
// index, as intshow answers) and by the site's resolver (the list read whole,
// as its links are made): the entry a link leads to is the entry intshow
// shows first in full, or its first row when it shows none in full.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "SITE.H"
#include "TESTSUPPORT/LISTROOT.H"

#ifndef _WIN32  // the library is opened on the host's names, which POSIX takes as DOS names

namespace {

// The cases that once made the two disagree: qualifiers that choose an
// entry with more registers, a second value of three digits, an interrupt
// number after a blank, an AL without an AH, a pair value and its half.
const char List[] =
    "The agreement list\r\n"
    "--------B-1341------------------------------\r\n"
    "INT 13 - QUICKCACHE II v4.20 - INSTALLATION CHECK\r\n"
    "--------B-1341--BX55AA----------------------\r\n"
    "INT 13 - IBM/MS INT 13 Extensions - INSTALLATION CHECK\r\n"
    "SeeAlso: INT 13/AH=41h\"INT 13 Ext\",AH=41h\r\n"
    "--------D-2106------------------------------\r\n"
    "INT 21 - DOS 1+ - DIRECT CONSOLE OUTPUT\r\n"
    "--------D-2106--DLFF------------------------\r\n"
    "INT 21 - DOS 1+ - DIRECT CONSOLE INPUT\r\n"
    "--------D-214C------------------------------\r\n"
    "INT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE\r\n"
    "(Table 01001)\r\n"
    "Values for the return code:\r\n"
    "--------D-21----BX123-----------------------\r\n"
    "INT 21 - a second value of three digits names no register\r\n"
    "--------D- 5--------------------------------\r\n"
    "INT 05 - PRINT SCREEN (its number after a blank)\r\n"
    "--------\r\n"
    "INT 00 - a separator line of eight dashes alone\r\n"
    "--------X-2D--00----------------------------\r\n"
    "INT 2D - AMIS - INSTALLATION CHECK (AL alone)\r\n"
    "--------G-2F1500----------------------------\r\n"
    "INT 2F - GRAPHICS.COM - INSTALLATION CHECK\r\n"
    "--------U-2F1500BX0000----------------------\r\n"
    "INT 2F - CD-ROM - INSTALLATION CHECK\r\n"
    "--------U-2F1500BX0001----------------------\r\n"
    "INT 2F - CD-ROM - something else\r\n";

// Where the entry whose title line is line T of Text ends its title line:
// the place its record keeps.
long RecordPlace(const TListText &Text, std::size_t Section) {
  std::size_t T = Text.Sections[Section].FirstLine + 1;
  return static_cast<long>(T + 1 < Text.Lines.size() ? Text.Lines[T + 1].Start : Text.Bytes.size());
}

TEST(Agreement, TheTerminalAndTheSiteLeadToOneEntry) {
  TListRoot Root("agree");
  Root.Put("INTERRUP.LST", List);
  ASSERT_EQ(Root.Run(INTSCAN_PATH, {}).ExitCode, 0);
  TSiteLists Lists;
  ASSERT_TRUE(Lists.Interrupts.Load(Root.Lists() + "/interrup.lst"));
  Lists.SetInterrupts(Lists.Interrupts);
  std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  TIntListFiles Files;
  std::string Why;
  ASSERT_TRUE(Files.Open((Root.Lists() + "/interrup.lst").c_str(), (Root.Lists() + "/interrup.idx").c_str(), Why))
      << Why;

  struct {
    const char *Reference;
    const char *Title;  // the title line of the entry both lead to; null: none
  } Cases[] = {
      {"INT 13/AH=41h\"INT 13 Ext\"", "INT 13 - IBM/MS INT 13 Extensions - INSTALLATION CHECK"},
      {"INT 13/AH=41h", "INT 13 - QUICKCACHE II v4.20 - INSTALLATION CHECK"},
      {"INT 13/AH=41h\"nothing holds this\"", "INT 13 - QUICKCACHE II v4.20 - INSTALLATION CHECK"},
      {"INT 21/AH=06h\"INPUT\"", "INT 21 - DOS 1+ - DIRECT CONSOLE INPUT"},
      {"INT 21/AH=06h\"output\"", "INT 21 - DOS 1+ - DIRECT CONSOLE OUTPUT"},
      {"INT 21/AH=06h", "INT 21 - DOS 1+ - DIRECT CONSOLE OUTPUT"},
      {"INT 21/AX=4C00h", "INT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE"},
      {"INT 21/BX=0012h", nullptr},
      {"INT 21/BX=0123h", nullptr},
      {"INT 05", "INT 05 - PRINT SCREEN (its number after a blank)"},
      {"INT 00", "INT 00 - a separator line of eight dashes alone"},
      {"INT 2D/AL=00h", "INT 2D - AMIS - INSTALLATION CHECK (AL alone)"},
      {"INT 2F/AX=1500h\"CD-ROM\"", "INT 2F - CD-ROM - INSTALLATION CHECK"},
      {"INT 2F/AX=1500h", "INT 2F - GRAPHICS.COM - INSTALLATION CHECK"},
      {"INT 2F/AX=1500h/BX=0001h", "INT 2F - CD-ROM - something else"},
      // The entry whose second value names no register has the key INT 21.
      {"INT 21", "INT 21 - a second value of three digits names no register"},
      // No entry in full: both lead to the first row.
      {"INT 2F/AH=15h", "INT 2F - GRAPHICS.COM - INSTALLATION CHECK"},
      {"INT 2F/AH=15h\"CD-ROM\"", "INT 2F - CD-ROM - INSTALLATION CHECK"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Reference);
    TReference Ref;
    ASSERT_TRUE(ParseReference(Case.Reference, Ref));
    // The terminal: the first entry in full, else the first row.
    TAnswer Answer;
    TLookupStatus S = FindEntries(Files, &Ref, TFilter(), SHOW_BY_RULE, Answer, Why);
    long Terminal = -1;
    if (S == LOOKUP_FOUND && !Answer.Full.empty()) {
      TFound Full;
      ASSERT_TRUE(AnswerFull(Files, Answer, 0, Full));
      Terminal = Full.Entry.Position;
    } else if (S == LOOKUP_FOUND) {
      TFound Row;
      ASSERT_TRUE(AnswerRow(Files, Answer, 0, Row));
      Terminal = Row.Entry.Position;
    }
    // The site: where the link goes.
    TSiteTarget Target;
    bool Linked = Resolver->Resolve(Lists, TSiteContext(), Case.Reference, Target);
    long Site = Linked ? RecordPlace(Lists.Interrupts, Target.Index) : -1;
    EXPECT_EQ(Terminal, Site);
    if (Case.Title == nullptr) {
      EXPECT_FALSE(Linked);
      continue;
    }
    ASSERT_TRUE(Linked);
    EXPECT_FALSE(Target.Table);
    EXPECT_EQ(Lists.Interrupts.Line(Lists.Interrupts.Sections[Target.Index].FirstLine + 1), Case.Title);
  }
  // A table, also where the reference says where it stands.
  for (const char *Reference : {"#01001", "#01001 at INT 21/AH=4Ch", "#01001 (Values) at INT 21/AH=4Ch"}) {
    SCOPED_TRACE(Reference);
    TReference Ref;
    ASSERT_TRUE(ParseReference(Reference, Ref));
    std::vector<std::string> Lines;
    ASSERT_TRUE(Files.TableLines(Ref.Table, [&](const std::string &L) { Lines.push_back(L); }));
    TSiteTarget Target;
    ASSERT_TRUE(Resolver->Resolve(Lists, TSiteContext(), Reference, Target));
    ASSERT_TRUE(Target.Table);
    EXPECT_EQ(Lines.front(), Lists.Interrupts.Line(Lists.Interrupts.Tables[Target.Index].FirstLine));
  }
}

}  // namespace

#endif
