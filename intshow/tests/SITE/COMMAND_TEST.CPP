// intshow run for real on references into the companion lists and --html.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "TESTSUPPORT/LISTROOT.H"

namespace {

class Companions : public ::testing::Test {
 public:
  TListRoot Lists{"companions"};
  std::string Root = Lists.Root;
  void SetUp() override {
    Lists.PutAll(SAMPLE_DIR);
    Lists.Put("INTERRUP.LST", ReadFile(std::string(FIXTURE_DIR) + "/INTERRUP.LST"));
  }
  // A message that names a file in Root: the name as the system gives it
  // (on Windows in its own case and separators).
  void ExpectNamed(const std::string &Err, const std::string &Head, const std::string &File) {
#ifdef _WIN32
    EXPECT_EQ(Err.rfind(Head, 0), 0u) << Err;
    std::string Tail = File.substr(File.rfind('/') + 1) + "\n";
    EXPECT_TRUE(Err.size() > Tail.size() && Err.compare(Err.size() - Tail.size(), Tail.size(), Tail) == 0) << Err;
#else
    EXPECT_EQ(Err, Head + Root + File + "\n");
#endif
  }
  TRunResult Show(std::vector<std::string> Args, const char *Lang = "C") {
    return Lists.Run(INTSHOW_PATH, Args, {{"LANG", Lang}});
  }
};

TEST_F(Companions, AnswersFromTheListBesideTheInterruptList) {
  struct {
    std::vector<std::string> Args;
    int Exit;
    std::string Out;
  } Cases[] = {
      // Every entry that starts at the port in full (its own and a range
      // that starts there), in the list's order.
      {{"PORT", "0060h"},
       0,
       "PORT 0060-0064 - KEYBOARD CONTROLLER 804x (8041, 8042)\n"
       "PORT 0060-0064 - KEYBOARD CONTROLLER 804x (8041, 8042)\n"
       "SeeAlso: PORT 0064h\"KEYBOARD\",INT 09,MEM 0040h:0017h\n\n"
       "0060  RW  keyboard data port (see #P0002)\n"
       "0064  R-  keyboard controller status (see #P0001)\n"
       "\n"
       "PORT 0060 - KEYBOARD DATA PORT (sample single port)\n"
       "PORT 0060 - KEYBOARD DATA PORT (sample single port)\n"
       "SeeAlso: PORT 0060h-0064h,PORT 0061h-W\n\n"
       "Bitfields for keyboard controller read status:\n"
       "Bit(s)\tDescription\t(Table P0001)\n 7\tparity error\n 6\treceive timeout\n 0\toutput buffer full\n\n"
       "Values for keyboard commands:\n"
       "Value\tDescription\t(Table P0002)\n EDh\tset LEDs\n F4h\tenable scanning\n"},
      // A range that holds the port but starts before it is a row.
      {{"PORT 0061h"},
       0,
       "PORT 0061 - KEYBOARD CONTROLLER - SYSTEM CONTROL PORT\n"
       "PORT 0061 - KEYBOARD CONTROLLER - SYSTEM CONTROL PORT\n"
       "SeeAlso: #P0001,CMOS 0Fh,MSR 10h\n"
       "\n"
       "PORT 0060-0064 - KEYBOARD CONTROLLER 804x (8041, 8042)\n"},
      // No entry of its own: the one range that holds it, in full.
      {{"port 62"},
       0,
       "PORT 0060-0064 - KEYBOARD CONTROLLER 804x (8041, 8042)\n"
       "PORT 0060-0064 - KEYBOARD CONTROLLER 804x (8041, 8042)\n"
       "SeeAlso: PORT 0064h\"KEYBOARD\",INT 09,MEM 0040h:0017h\n\n"
       "0060  RW  keyboard data port (see #P0002)\n"
       "0064  R-  keyboard controller status (see #P0001)\n"},
      {{"-r", "PORT 60"},
       0,
       "PORT 0060-0064 - KEYBOARD CONTROLLER 804x (8041, 8042)\n"
       "PORT 0060 - KEYBOARD DATA PORT (sample single port)\n"},
      {{"#P0002"}, 0, "Values for keyboard commands:\nValue\tDescription\t(Table P0002)\n EDh\tset LEDs\n F4h\tenable scanning\n"},
      {{"MSR 10h"}, 0,
       "MSR 00000010h - Pentium - TIME STAMP COUNTER\nMSR 00000010h - Pentium - TIME STAMP COUNTER\nSize:\t64 bits\n"
       "SeeAlso: MSR 0000001Bh,INT 1A/AH=00h\n\nBitfields for the time stamp counter:\n"
       "Bit(s)\tDescription\t(Table R0001)\n 63-0\tcount of clocks\n"},
      {{"-r", "MEM 0000h:0417h"}, 0, "MEM 0040h:0017h - KEYBOARD - STATUS FLAGS\n"},
      {{"-r", "I2C 86h/28h/19h"}, 0, "I2C 86h/28h/19h - ITT VPX 3220A - FP - COLORBURST FREQUENCY\n"},
      {{"-r", "@0060h:0003h"}, 0, "CALL 0060h:0003h - Eagle MS-DOS v1.25 IO.SYS - CHECK FOR KEYSTROKE\n"},
      {{"-r", "CMOS 15h"}, 0, "CMOS 10h-20h - AMSTRAD - SETUP AREA (a range)\n"},
      {{"-r", "PORT xxxxh\"Intel 82371\""}, 0, "PORT xxxx - Intel 82371 - BUS MASTER IDE (sample placeholder)\n"},
      {{"PORT 7777"}, 1, ""},
      {{"#P0009"}, 1, ""},
  };
  for (const auto &C : Cases) {
    TRunResult R = Show(C.Args);
    std::string What = C.Args.back();
    EXPECT_EQ(R.ExitCode, C.Exit) << What << "\n" << R.Err;
    EXPECT_EQ(R.Out, C.Out) << What;
    if (C.Exit == 1) {
      EXPECT_EQ(R.Err, "intshow: no " + std::string(What[0] == '#' ? "table " : "entry for ") + What + "\n");
    }
  }
}

TEST_F(Companions, AMissingListIsNamedAndTroublesNoOtherQuery) {
  std::filesystem::remove(Root + "/intlist/msr.lst");
  TRunResult R = Show({"MSR", "10h"});
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Out, "");
  ExpectNamed(R.Err, "intshow: no companion list ", "/intlist/MSR.LST");
  R = Show({"#R0001"});
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_NE(R.Err.find("MSR.LST"), std::string::npos);
  R = Show({"-r", "PORT", "60"});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  // The site leaves the missing list out, its references plain text.
  std::string Site = Root + "/site";
  R = Show({"--html", Site});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_FALSE(std::filesystem::exists(Site + "/msr.html"));
  EXPECT_NE(ReadFile(Site + "/ports.html").find("SeeAlso: <a href=\"#TP0001\">#P0001</a>,<a href=\"cmos.html#CMOS-0Fh\">CMOS 0Fh</a>,MSR 10h\n"),
            std::string::npos);
}

#ifndef _WIN32  // the locale of a Windows program is its console's code page
TEST_F(Companions, TextsFollowTheLocale) {
  WriteFile(Root + "/intlist/cmos.lst", "----------R0F----\r\nCMOS 0Fh - RESET CODE \x82t\x82\r\n");
  TRunResult R = Show({"-r", "CMOS 0Fh"}, "C.UTF-8");
  EXPECT_EQ(R.Out, "CMOS 0Fh - RESET CODE \xC3\xA9t\xC3\xA9\n");
  R = Show({"-r", "CMOS 0Fh"}, "C");
  EXPECT_EQ(R.Out, "CMOS 0Fh - RESET CODE \x82t\x82\n");
  // A search text in the locale's encoding, matched in code page 437.
  R = Show({"-r", "-s", "\xC3\xA9t\xC3\xA9", "CMOS 0Fh"}, "C.UTF-8");
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
}
#endif

TEST_F(Companions, HtmlWritesTheSiteOrSaysWhatIsMissing) {
  std::string Site = Root + "/site";
  TRunResult R = Show({"--html", Site});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_TRUE(std::filesystem::is_regular_file(Site + "/index.html"));
  EXPECT_TRUE(std::filesystem::is_regular_file(Site + "/int21.html"));
  EXPECT_NE(R.Out.find(Site + "/index.html"), std::string::npos) << R.Out;
  EXPECT_EQ(Show({"--html", Site, "21"}).ExitCode, 2);
  std::filesystem::remove(Root + "/intlist/interrup.lst");
  R = Show({"--html", Root + "/other"});
  EXPECT_EQ(R.ExitCode, 2);
  ExpectNamed(R.Err, "intshow: no interrupt list ", "/intlist/INTERRUPT.LST");
  EXPECT_FALSE(std::filesystem::exists(Root + "/other/index.html"));
}

}  // namespace
