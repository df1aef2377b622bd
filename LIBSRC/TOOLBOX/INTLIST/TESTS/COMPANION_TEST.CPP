// References into the companion lists: how they are read and which entries
// they find.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TOOLBOX/INTLIST/COMPANION.H"
#include "TOOLBOX/INTLIST/LISTTEXT.H"

namespace {

TEST(CompanionReference, ReadsEveryFormTheListsWrite) {
  struct {
    const char *Text;
    int List;
    std::vector<std::string> Values;
    char Join;
    const char *Qualifier;
  } Cases[] = {
      {"PORT 60", COMPANION_PORTS, {"60"}, '\0', ""},
      {"PORT 0060h", COMPANION_PORTS, {"60"}, '\0', ""},
      {"port 0060H", COMPANION_PORTS, {"60"}, '\0', ""},
      {"PORT 0080h-008Fh\"DMA\"", COMPANION_PORTS, {"80", "8F"}, '-', "DMA"},
      {"PORT 0061h-W", COMPANION_PORTS, {"61"}, '\0', ""},
      {"PORT 0062h-RW", COMPANION_PORTS, {"62"}, '\0', ""},
      {"PORT xxxxh\"Intel 82371\"", COMPANION_PORTS, {"XXXX"}, '\0', "Intel 82371"},
      {"MEM 0040h:0017h", COMPANION_MEMORY, {"40", "17"}, ':', ""},
      {"MEM 0040h:0017h\"PC\"", COMPANION_MEMORY, {"40", "17"}, ':', "PC"},
      {"MEM FEE00000h", COMPANION_MEMORY, {"FEE00000"}, '\0', ""},
      {"MEM xxxxh:xxx0h", COMPANION_MEMORY, {"XXXX", "XXX0"}, ':', ""},
      {"CMOS 0Fh", COMPANION_CMOS, {"F"}, '\0', ""},
      {"CMOS 34\"AMI\"", COMPANION_CMOS, {"34"}, '\0', "AMI"},
      {"CMOS 2Eh-2Fh", COMPANION_CMOS, {"2E", "2F"}, '-', ""},
      {"MSR 10h", COMPANION_MSR, {"10"}, '\0', ""},
      {"MSR 00000010h", COMPANION_MSR, {"10"}, '\0', ""},
      {"I2C A0h", COMPANION_I2C, {"A0"}, '\0', ""},
      {"I2C 86h/28h/19h", COMPANION_I2C, {"86", "28", "19"}, '/', ""},
      {"I2C xxh/0Fh\"CS4952\"", COMPANION_I2C, {"XX", "F"}, '/', "CS4952"},
      {"CALL 0060h:0003h", COMPANION_FARCALL, {"60", "3"}, ':', ""},
      {"@0060h:0003h", COMPANION_FARCALL, {"60", "3"}, ':', ""},
  };
  for (const auto &C : Cases) {
    TCompanionRef Ref;
    ASSERT_TRUE(ParseCompanionReference(C.Text, Ref)) << C.Text;
    EXPECT_EQ(Ref.Key.List, C.List) << C.Text;
    EXPECT_EQ(Ref.Key.Values, C.Values) << C.Text;
    EXPECT_EQ(Ref.Key.Join, C.Join) << C.Text;
    EXPECT_EQ(Ref.Qualifier, C.Qualifier) << C.Text;
  }
}

TEST(CompanionReference, RefusesWhatIsNoReference) {
  const char *Cases[] = {
      "PORT",           "PORTS 60",      "PORT 60Z",       "PORT 123456789", "PORT 60h trailing",
      "PORT 60:61",     "MEM 0040h/17h", "MSR 10h-11h",    "CALL 0060h",     "@0060h",
      "I2C 1/2/3/4",    "CMOS RAM",      "MEM address",    "PORT 60\"open",  "INT 21/AH=4Ch",
      "#P0001",         "",              "CMOS data",
  };
  for (const char *C : Cases) {
    TCompanionRef Ref;
    EXPECT_FALSE(ParseCompanionReference(C, Ref)) << C;
  }
}

TEST(CompanionReference, TablesByTheirLetter) {
  struct {
    const char *Text;
    bool Taken;
    int List;
    const char *Number;
  } Cases[] = {
      {"#P0001", true, COMPANION_PORTS, "P0001"},  {"#m0010", true, COMPANION_MEMORY, "M0010"},
      {"#C0012", true, COMPANION_CMOS, "C0012"},   {"#R0001", true, COMPANION_MSR, "R0001"},
      {"#I0001", true, COMPANION_I2C, "I0001"},    {"#F0001", true, COMPANION_FARCALL, "F0001"},
      {"#01395", false, 0, ""},                    {"#P00051", false, 0, ""},
      {"#Q0001", false, 0, ""},                    {"#P001", false, 0, ""},
  };
  for (const auto &C : Cases) {
    int List = -1;
    std::string Number;
    EXPECT_EQ(ParseCompanionTable(C.Text, List, Number), C.Taken) << C.Text;
    if (!C.Taken) continue;
    EXPECT_EQ(List, C.List) << C.Text;
    EXPECT_EQ(Number, C.Number) << C.Text;
  }
}

// A small ports list with the cases that matter: a range, a single port
// inside it, a placeholder, and a second range holding the same port.
const char Ports[] =
    "Ports\r\n"
    "--------!---Note-------------\r\n"
    "PORT 0060 - this is a note, no entry\r\n"
    "----------P00600064----------\r\n"
    "PORT 0060-0064 - KEYBOARD CONTROLLER\r\n"
    "----------P0060--------------\r\n"
    "PORT 0060 - KEYBOARD DATA\r\n"
    "--------X-Pxxxx--------------\r\n"
    "PORT xxxx - Intel 82371 - BUS MASTER\r\n"
    "--------X-Pxxxx--------------\r\n"
    "PORT xxxx - Adaptec AIC-78xx\r\n"
    "----------P0000006F----------\r\n"
    "PORT 0000-006F\t- a wide range, a tab before its dash\r\n"
    "----------P0061--------------\r\n"
    "PORT 0061 - SYSTEM CONTROL\r\n";

std::vector<std::string> Titles(const char *Bytes, int List, const char *Reference) {
  TListText Text;
  Text.SetBytes(Bytes);
  std::vector<TCompanionEntry> Entries = CompanionEntries(Text, List);
  TCompanionRef Ref;
  EXPECT_TRUE(ParseCompanionReference(Reference, Ref)) << Reference;
  std::vector<std::string> Found;
  // Each entry of the answer: "F" in full or "R" as a row, and its title up
  // to the blank after the key.
  for (const TChoice &C : AnswerCompanion(Entries, Ref, SHOW_BY_RULE)) {
    const std::string &Title = Entries[C.Item].Title;
    Found.push_back(std::string(C.Full ? "F " : "R ") + Title.substr(0, Title.find_first_of(" \t", 5)));
  }
  return Found;
}

TEST(CompanionMatch, APortFindsEveryRangeThatHoldsIt) {
  using V = std::vector<std::string>;
  // Every entry that starts at the port is its entry, in full; a range that
  // only holds it is a row.
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 60"), (V{"F PORT 0060-0064", "F PORT 0060", "R PORT 0000-006F"}));
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 0062h"), (V{"R PORT 0060-0064", "R PORT 0000-006F"}));
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 0061h-W"),
            (V{"R PORT 0060-0064", "R PORT 0000-006F", "F PORT 0061"}));
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 0060h-0064h"), (V{"F PORT 0060-0064", "R PORT 0000-006F"}));
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 0070h"), V{});
  // A qualifier chooses first, among every entry the reference covers.
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 60\"keyboard data\""), V{"F PORT 0060"});
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 60\"CONTROLLER\""), V{"F PORT 0060-0064"});
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT 0061h\"wide range\""), V{"F PORT 0000-006F"});
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT xxxxh\"Intel 82371\""), V{"F PORT xxxx"});
  // Held by none: the rule without a qualifier.
  EXPECT_EQ(Titles(Ports, COMPANION_PORTS, "PORT xxxxh\"Sound\""), (V{"F PORT xxxx", "F PORT xxxx"}));
}

TEST(CompanionMatch, MemoryCmosMsrI2cAndFarCalls) {
  using V = std::vector<std::string>;
  const char Memory[] =
      "--------B-M00400017----\nMEM 0040h:0017h - KEYBOARD FLAGS\n"
      "--------B-M00000417----\nMEM 0000h:0417h - the same byte, written another way\n"
      "--------H-mFEE00000----\nMEM FEE00000h - LOCAL APIC\n";
  EXPECT_EQ(Titles(Memory, COMPANION_MEMORY, "MEM 0040h:0017h"), V{"F MEM 0040h:0017h"});
  EXPECT_EQ(Titles(Memory, COMPANION_MEMORY, "MEM 40h:17h"), V{"F MEM 0040h:0017h"});
  EXPECT_EQ(Titles(Memory, COMPANION_MEMORY, "MEM 0041h:0007h"), (V{"R MEM 0040h:0017h", "R MEM 0000h:0417h"}));
  EXPECT_EQ(Titles(Memory, COMPANION_MEMORY, "MEM FEE00000h"), V{"F MEM FEE00000h"});

  const char Cmos[] =
      "----------R0E----\nCMOS 0Eh - DIAGNOSTIC\n"
      "----------R1020--\nCMOS 10h-20h - SETUP AREA\n"
      "--------y-R1C----\nCMOS 1Ch,1Dh - Password\n";
  EXPECT_EQ(Titles(Cmos, COMPANION_CMOS, "CMOS 0Eh"), V{"F CMOS 0Eh"});
  EXPECT_EQ(Titles(Cmos, COMPANION_CMOS, "CMOS 1Dh"), (V{"R CMOS 10h-20h", "R CMOS 1Ch,1Dh"}));
  EXPECT_EQ(Titles(Cmos, COMPANION_CMOS, "CMOS 1Ch"), (V{"R CMOS 10h-20h", "F CMOS 1Ch,1Dh"}));

  const char Msr[] =
      "----------S00000010----\nMSR 00000010h - TIME STAMP COUNTER\n"
      "---------------------------\nMSR C0000085h - a separator line without a key\n";
  EXPECT_EQ(Titles(Msr, COMPANION_MSR, "MSR 10h"), V{"F MSR 00000010h"});
  EXPECT_EQ(Titles(Msr, COMPANION_MSR, "MSR 0010"), V{"F MSR 00000010h"});
  EXPECT_EQ(Titles(Msr, COMPANION_MSR, "MSR C0000085h"), V{"F MSR C0000085h"});
  EXPECT_EQ(Titles(Msr, COMPANION_MSR, "MSR 11h"), V{});

  const char I2c[] =
      "----------IA0----\nI2C A0h - EEPROM\n"
      "----------IA000--\nI2C A0h/00h - EEPROM HEADER\n"
      "----------I8628--SF19--\nI2C 86h/28h/19h U - VPX - FP\n"
      "----------I8628--SF1C--\nI2C 86h/28h/1Ch - VPX - FP\n";
  EXPECT_EQ(Titles(I2c, COMPANION_I2C, "I2C A0h"), V{"F I2C A0h"});
  EXPECT_EQ(Titles(I2c, COMPANION_I2C, "I2C A0h/01h"), V{"F I2C A0h"});
  EXPECT_EQ(Titles(I2c, COMPANION_I2C, "I2C 86h/28h"), (V{"R I2C 86h/28h/19h", "R I2C 86h/28h/1Ch"}));

  const char Calls[] =
      "--------D-@00600003----\nCALL 0060h:0003h - CHECK FOR KEYSTROKE\n"
      "--------E-@xxxxxxxx----\nCALL xxxxh:xxxxh - DPMI - MODE SWITCH\n";
  EXPECT_EQ(Titles(Calls, COMPANION_FARCALL, "@0060h:0003h"), V{"F CALL 0060h:0003h"});
  EXPECT_EQ(Titles(Calls, COMPANION_FARCALL, "CALL 60:3"), V{"F CALL 0060h:0003h"});
  EXPECT_EQ(Titles(Calls, COMPANION_FARCALL, "@xxxxh:xxxxh\"DPMI\""), V{"F CALL xxxxh:xxxxh"});
}

TEST(ListText, SectionsTablesAndLineEnds) {
  TListText T;
  T.SetBytes(
      "head\r\n--------!---Note---\r\nnote\r\n----------P0060----\r\nPORT 0060 - X\r\n\r\n"
      "Values for something:\r\n(Table P0001)\r\n 00h\tnothing\r\n\r\nafter\n--------D-21--\nlast\x1Agone");
  ASSERT_EQ(T.Sections.size(), 4u);
  EXPECT_TRUE(T.Sections[0].Preamble);
  EXPECT_EQ(T.Sections[1].Category, '!');
  EXPECT_EQ(T.Line(T.Sections[3].EndLine - 1), "last");  // a byte 26 ends the text
  ASSERT_EQ(T.Tables.size(), 1u);
  EXPECT_EQ(T.Tables[0].Number, "P0001");
  EXPECT_EQ(T.Line(T.Tables[0].FirstLine), "Values for something:");
  EXPECT_EQ(T.Line(T.Tables[0].EndLine - 1), " 00h\tnothing");
  EXPECT_EQ(T.FindTable("p0001"), 0u);
  EXPECT_EQ(T.SectionAt(T.Lines[4].Start + 3), 2u);
}

}  // namespace
