#include <cstring>
#include <gtest/gtest.h>

#include "TOOLBOX/INTLIST/LOOKUP.H"

namespace {

// A key written as "21 AH=4C AL=00": the interrupt, then its registers.
std::string Registers(const TEntryKey &Key) {
  char Head[8];
  std::snprintf(Head, sizeof Head, "%02X", Key.IntNo);
  std::string Text = Head;
  for (int I = 0; I < Key.Count; ++I) {
    char Reg[32];
    std::snprintf(Reg, sizeof Reg, " %s=%X", Key.Regs[I].Name, Key.Regs[I].Value);
    Text += Reg;
  }
  return Text;
}

TEST(Lookup, ReferenceForms) {
  struct {
    const char *Text;
    const char *Key;
    const char *First, *Qualifier, *Written;
  } Cases[] = {
      {"21 4C", "21 AH=4C", "AH", "", "INT 21/AH=4Ch"},
      {"21/4C", "21 AH=4C", "AH", "", "INT 21/AH=4Ch"},
      {"INT 21/AH=4Ch", "21 AH=4C", "AH", "", "INT 21/AH=4Ch"},
      {"int 21/ah=4ch", "21 AH=4C", "AH", "", "INT 21/AH=4Ch"},
      {"21 4C00", "21 AH=4C AL=0", "AX", "", "INT 21/AX=4C00h"},
      {"2F/AX=1680h", "2F AH=16 AL=80", "AX", "", "INT 2F/AX=1680h"},
      {"INT 10h/AX=4F02h", "10 AH=4F AL=2", "AX", "", "INT 10/AX=4F02h"},
      {"INT 14h/AH=06h", "14 AH=6", "AH", "", "INT 14/AH=06h"},
      {"21", "21", "", "", "INT 21"},
      {"INT 21", "21", "", "", "INT 21"},
      {"21 4b00", "21 AH=4B AL=0", "AX", "", "INT 21/AX=4B00h"},
      {"INT 2F/AX=1216h/BX=0003h", "2F AH=12 AL=16 BH=0 BL=3", "AX", "", "INT 2F/AX=1216h/BX=0003h"},
      {"1a b1", "1A AH=B1", "AH", "", "INT 1A/AH=B1h"},
      {"INT 21/AH=3Fh\"DOS\"", "21 AH=3F", "AH", "DOS", "INT 21/AH=3Fh\"DOS\""},
      {"INT 03\"CPU\"", "03", "", "CPU", "INT 03\"CPU\""},
      {"INT21/AH=5Dh", "21 AH=5D", "AH", "", "INT 21/AH=5Dh"},
      {"INT 15h/E909h", "15 AH=E9 AL=9", "AX", "", "INT 15/AX=E909h"},
      {"INT 2F/AH=96h\"VHRBIOS.SYS", "2F AH=96", "AH", "VHRBIOS.SYS", "INT 2F/AH=96h\"VHRBIOS.SYS\""},
      {"INT 2D/AL=00h\"DTown\"", "2D AL=0", "AL", "DTown", "INT 2D/AL=00h\"DTown\""},
      {"INT 60/DI=0601h", "60 DI=601", "DI", "", "INT 60/DI=0601h"},
      {"INT 65/SI=0003h", "65 SI=3", "SI", "", "INT 65/SI=0003h"},
      {"INT E0/CL=02h", "E0 CL=2", "CL", "", "INT E0/CL=02h"},
      {"INT 80/BX=0000h", "80 BH=0 BL=0", "BX", "", "INT 80/BX=0000h"},
      {"INT 10/AX=4F00h/BL=02h", "10 AH=4F AL=0 BL=2", "AX", "", "INT 10/AX=4F00h/BL=02h"},
      {"INT 2F/AX=AE00h/DX=FFFFh", "2F AH=AE AL=0 DH=FF DL=FF", "AX", "", "INT 2F/AX=AE00h/DX=FFFFh"},
      {"INT 15/EAX=E820h", "15 EAX=E820", "EAX", "", "INT 15/EAX=E820h"},
      {"INT 2F/AX=168Ah\"Windows Kernel\"", "2F AH=16 AL=8A", "AX", "Windows Kernel",
       "INT 2F/AX=168Ah\"Windows Kernel\""},
  };
  for (const auto &Case : Cases) {
    TReference Ref;
    ASSERT_TRUE(ParseReference(Case.Text, Ref)) << Case.Text;
    EXPECT_EQ(Ref.Kind, REF_INT);
    EXPECT_EQ(Registers(Ref.Key), Case.Key) << Case.Text;
    EXPECT_EQ(Ref.FirstReg, Case.First) << Case.Text;
    EXPECT_EQ(Ref.Qualifier, Case.Qualifier) << Case.Text;
    EXPECT_EQ(Ref.Text, Case.Written) << Case.Text;
  }
  TReference Table;
  ASSERT_TRUE(ParseReference("#01395", Table));
  EXPECT_EQ(Table.Kind, REF_TABLE);
  EXPECT_EQ(Table.Table, 1395);
  EXPECT_EQ(Table.Text, "#01395");
}

TEST(Lookup, WhatIsNoReference) {
  for (const char *Text : {"", "INT", "XYZ", "123", "21 4", "21 ABCDE", "21/AH=4C000h", "21/XY=12h",
                           "21 4C 01 02", "21/BX", "G1", "21/AH=4Ch/AH=4Dh", "21/AX=4C00h/AL=01h", "INT 21\"",
                           "INT 21\"\"", "INT 21\"A\"B", "#", "#123456", "#12a", "21/AH=4Ch 4C"}) {
    TReference Ref;
    EXPECT_FALSE(ParseReference(Text, Ref)) << Text;
  }
}

// A value wider than its register is a reference that finds nothing, not
// a usage error: the list itself writes one ("INT 15/AH=E801h").
TEST(Lookup, AValueWiderThanItsRegisterNamesNoEntry) {
  TReference Ref;
  ASSERT_TRUE(ParseReference("INT 15/AH=E801h", Ref));
  EXPECT_EQ(Ref.Text, "INT 15/AH=E801h");
  for (const char *Line : {"--------B-15E801--------------------", "--------B-15E8----------------------",
                           "--------B-15------------------------"}) {
    TEntryKey Key;
    ASSERT_TRUE(TakeEntryKey(Line, Key)) << Line;
    EXPECT_EQ(MatchKey(Ref, Key), MATCH_NONE) << Line;
  }
}

TEST(Lookup, KeysComeFromTheSeparatorLine) {
  struct {
    const char *Line, *Key;
  } Cases[] = {
      {"--------D-214C----------------------", "21 AH=4C"},
      {"--------D-214C00--------------------", "21 AH=4C AL=0"},
      {"--------D-214B00BX12----------------", "21 AH=4B AL=0 BH=0 BL=12"},
      {"--------V-10------------------------", "10"},
      {"--------X-2D--00--------------------", "2D AL=0"},
      {"--------D-2F12--CX0003--------------", "2F AH=12 CH=0 CL=3"},
      {"--------W-2F1684SI0001--------------", "2F AH=16 AL=84 SI=1"},
      {"--------N-146F--BXFFFE--------------", "14 AH=6F BH=FF BL=FE"},
      {"--------B-1AB1--SF02----------------", "1A AH=B1 SF=2"},
      {"--------D-21ab", "21 AH=AB"},
      {"--------D-21", "21"},
      {"--------D-214C-0", "21 AH=4C"},
  };
  for (const auto &Case : Cases) {
    TEntryKey Key;
    ASSERT_TRUE(TakeEntryKey(Case.Line, Key)) << Case.Line;
    EXPECT_EQ(Registers(Key), Case.Key) << Case.Line;
    // An answer read back from the index takes the key of the record where
    // the record tells all of it: the same key, and the same as the line
    // the record's own columns make.
    TIntListIDX Fields;
    ASSERT_TRUE(TakeSeparatorLine(Case.Line, Fields));
    bool Sure = true;
    TEntryKey FromRecord = RecordKey(Fields, Sure);
    char Columns[SEPARATOR_END + 1];
    SeparatorOf(Fields, Columns);
    TEntryKey FromColumns;
    ASSERT_TRUE(TakeEntryKey(Columns, FromColumns)) << Columns;
    EXPECT_EQ(Registers(FromColumns), Registers(FromRecord)) << Case.Line;
    if (Sure) {
      EXPECT_EQ(Registers(FromRecord), Case.Key) << Case.Line;
    }
  }
  TEntryKey Key;
  EXPECT_FALSE(TakeEntryKey("--------!---Section------", Key));
  EXPECT_FALSE(TakeEntryKey("-------D-214C", Key));
}

TEST(Lookup, WhichEntriesAnswer) {
  struct {
    const char *Ref, *Separator;
    TMatch Match;
  } Cases[] = {
      {"21 4C", "--------D-214C--------", MATCH_EXACT},
      {"21 4C", "--------D-214C00------", MATCH_MORE},
      {"21 4C", "--------D-214D--------", MATCH_NONE},
      {"21 4C", "--------D-21----------", MATCH_NONE},
      {"21 4C00", "--------D-214C--------", MATCH_INEXACT},  // the usual way to write the exit call
      {"21 4C00", "--------D-214C00------", MATCH_EXACT},
      {"21 4C00", "--------D-214C01------", MATCH_NONE},
      {"21/AH=44h", "--------D-214400------", MATCH_MORE},  // the AX=44xxh family
      {"21/AH=44h", "--------D-224400------", MATCH_NONE},
      {"21", "--------D-21----------", MATCH_EXACT},
      {"21", "--------D-214C--------", MATCH_MORE},
      {"2D/AL=00h", "--------X-2D--00------", MATCH_EXACT},
      {"2D/AL=00h", "--------X-2D--01------", MATCH_NONE},
      {"2D/AL=00h", "--------X-2D0000------", MATCH_MORE},
      {"2D/AL=00h", "--------X-2D01--------", MATCH_NONE},  // names no AL
      {"21/AX=4B00h/BX=0012h", "--------D-214B00BX0012", MATCH_EXACT},
      {"21/AX=4B00h/BX=0012h", "--------D-214B00BX12--", MATCH_EXACT},
      {"21/AX=4B00h/BX=0012h", "--------D-214B00------", MATCH_INEXACT},
      {"21/AX=4B00h/BX=0013h", "--------D-214B00BX0012", MATCH_NONE},
      {"21/AX=4B00h", "--------D-214B00BX0012", MATCH_MORE},
      {"21 4B", "--------D-214B00BX0012", MATCH_MORE},
      {"60/DI=0601h", "--------U-60----DI0601", MATCH_EXACT},
      {"60/DI=0601h", "--------U-60----DI0602", MATCH_NONE},
      {"10/AX=4F00h/BL=02h", "--------V-104F00BL02--", MATCH_EXACT},
      {"10/AX=4F00h/BL=02h", "--------V-104F--------", MATCH_INEXACT},
  };
  for (const auto &Case : Cases) {
    TReference Ref;
    TEntryKey Key;
    ASSERT_TRUE(ParseReference(Case.Ref, Ref)) << Case.Ref;
    ASSERT_TRUE(TakeEntryKey(Case.Separator, Key)) << Case.Separator;
    EXPECT_EQ(MatchKey(Ref, Key), Case.Match) << Case.Ref << " against " << Case.Separator;
  }
}

TIntListIDX Entry(char Category, const char *Title) {
  TIntListIDX E{};
  E.Category = Category;
  std::strcpy(E.Title, Title);
  return E;
}

TEST(Lookup, FiltersAndTexts) {
  TIntListIDX Exit = Entry('D', "DOS 2+ - \"EXIT\" - TERMINATE");
  TIntListIDX Video = Entry('V', "VIDEO - version");
  struct {
    char Category;
    const char *Search;
    bool Exit, Video;
  } Cases[] = {
      {0, "", true, true},        {'D', "", true, false},        {'V', "", false, true},
      {0, "exit", true, false},   {0, "VERSION", false, true},   {0, "dos 2+", true, false},
      {'d', "", false, false},  // categories keep their case
      {'D', "video", false, false},
  };
  for (const auto &Case : Cases) {
    TFilter F;
    F.Category = Case.Category;
    F.SetSearch(Case.Search);
    EXPECT_EQ(F.Accepts(Exit), Case.Exit) << Case.Search;
    EXPECT_EQ(F.Accepts(Video), Case.Video) << Case.Search;
  }
  EXPECT_EQ(CutForMessage(std::string(10, 'x')), std::string(10, 'x'));
  std::string Cut = CutForMessage(std::string(5000, 'x'));
  EXPECT_LE(Cut.size(), 60u);
  EXPECT_EQ(Cut.substr(Cut.size() - 3), "...");
}

// The search: every word of the query begins a word of the title line.
TEST(Lookup, EveryWordBeginsAWordOfTheTitle) {
  struct {
    const char *Title, *Query;
    bool Found;
  } Cases[] = {
      {"INT 15 - SYSTEM - later PS/2s - ENABLE A20 GATE", "a20", true},
      {"INT 2F - AX=7A20h - NOVELL NETWARE - GET ENTRY POINT", "a20", false},
      {"INT 2F - AX=7A20h - NOVELL NETWARE - GET ENTRY POINT", "7a20", true},
      {"CMOS 10h - IBM - FLOPPY DRIVE TYPE", "floppy drive type", true},
      {"CMOS 10h - IBM - FLOPPY DRIVE TYPE", "type drive FLOPPY", true},
      {"CMOS 10h - IBM - FLOPPY DRIVE TYPE", "loppy", false},
      {"INT 33 - MS MOUSE - RESET DRIVER AND READ STATUS", "mouse reset", true},
      {"INT 33 - MS MOUSE - RESET DRIVER AND READ STATUS", "mouse resets", false},
      {"INT 31 - DPMI 0.9+ - ALLOCATE MEMORY BLOCK", "dpmi allocate memory", true},
      {"INT 21 - DOS 2+ - \"EXIT\" - TERMINATE", "exit", true},
      {"MEM FEE00020h - Pentium - LOCAL APIC - ID REGISTER", "local apic", true},
      {"INT 10 - VESA SuperVGA BIOS (VBE) - SET SuperVGA VIDEO MODE", "vesa set", true},
      {"INT 10 - VESA SuperVGA BIOS (VBE) - SET SuperVGA VIDEO MODE", "vesa get", false},
      {"INT 10 - VIDEO", "", true},
  };
  for (const auto &Case : Cases)
    EXPECT_EQ(WordsBeginWords(Case.Title, SearchWords(Case.Query)), Case.Found) << Case.Title << " / " << Case.Query;
}

TEST(Lookup, RowsShowTheKeyAsTheSeparatorLineHasIt) {
  struct {
    const char *Separator, *Special, *Title, *Row;
  } Cases[] = {
      {"--------D-214C----------", "", "DOS 2+ - EXIT", "INT 21 - AH=  4C            - DOS 2+ - EXIT"},
      {"--------D-214B00BX12----", "U", "EXEC", "INT 21 - AX=4B00 ; BX=  12  - U - EXEC"},
      {"--------X-2D--00--------", "", "AMIS", "INT 2D - AL=  00            - AMIS"},
      {"--------P-31----------", "P", "DPMI", "INT 31 -                    - P - DPMI"},
      {"--------N-146F--BXFFFE--", "", "NET", "INT 14 - AH=  6F ; BX=FFFE  - NET"},
  };
  for (const auto &Case : Cases) {
    TFound F;
    std::strcpy(F.Separator, Case.Separator);
    ASSERT_TRUE(TakeSeparatorLine(Case.Separator, F.Entry));
    std::strcpy(F.Entry.Special, Case.Special);
    std::strcpy(F.Entry.Title, Case.Title);
    EXPECT_EQ(EntryRow(F), Case.Row);
  }
}

}  // namespace
