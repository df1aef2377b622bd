// Whole runs of intshow on lists indexed by intscan.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "COMMON/VERSION.H"
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#include "TESTSUPPORT/LISTROOT.H"

namespace {

// Entry texts with the cases that matter: a '!' section right after an
// entry, an entry without a function, the last entry of the list.
const char *const Lines[] = {
    "Fixture list",
    "--------!---NOTES-------------------",
    "a note before the first entry",
    "--------D-214C----------------------",
    "INT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE",
    "\tAH = 4Ch",
    "\tAL = return code (\x9B)",
    "Notes: never returns",
    "--------D-214B00BX12----------------",
    "INT 21 U - DOS 2+ - EXEC (with a second register)",
    "\tAX = 4B00h",
    "--------!---SECTION-----------------",
    "a comment section right after an entry",
    "--------V-10------------------------",
    "INT 10 - VIDEO - an entry without a function",
    "",
    "\tbody of the video entry",
    "--------D-2130----------------------",
    "INT 21 - DOS 2+ - GET VERSION",
    "\tAH = 30h",
    "Return: AL = major version",
};

std::string List(const char *LineEnd, const std::string &After = "") {
  std::string Text;
  for (const char *Line : Lines) Text += std::string(Line) + LineEnd;
  return Text + After;
}

const char ExitRow[] = "INT 21 - AH=  4C            - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE\n";
const char ExecRow[] = "INT 21 - AX=4B00 ; BX=  12  - U - DOS 2+ - EXEC (with a second register)\n";
// Eight blanks for no function, ten for no second register.
const std::string VideoRow = "INT 10 - " + std::string(8 + 10, ' ') + " - VIDEO - an entry without a function\n";
const char VersionRow[] = "INT 21 - AH=  30            - DOS 2+ - GET VERSION\n";
const char ExitLines[] =
    "INT 21 - DOS 2+ - \"EXIT\" - TERMINATE WITH RETURN CODE\n\tAH = 4Ch\n\tAL = return code (\x9B)\nNotes: never "
    "returns\n";

class IntShow : public ::testing::Test {
 public:
  TListRoot Karvo{"intshow"};
  std::string Root = Karvo.Root, Drives = Karvo.Drives;
  std::string ListPath() const { return Root + "/intlist/INTERRUP.LST"; }
  std::string IndexPath() const { return Root + "/intlist/INTERRUP.IDX"; }
  TRunResult Run(const std::string &Program, std::vector<std::string> Args, const char *Lang = "C") {
    return Karvo.Run(Program, Args, {{"LANG", Lang}});
  }
  void Build(const std::string &Text) {
    WriteFile(ListPath(), Text);
    ASSERT_EQ(Run(INTSCAN_PATH, {}).ExitCode, 0);
  }
  TRunResult Show(std::vector<std::string> Args, const char *Lang = "C") { return Run(INTSHOW_PATH, Args, Lang); }
  void Age(const std::string &Path, long Seconds) { ASSERT_TRUE(SetModifiedTime(Path, Seconds)); }
  // Replaces From by To in the list (the same length: the positions stay),
  // and puts the list's time back before its index's.
  void Edit(const std::string &From, const std::string &To) {
    std::string Text = ReadFile(ListPath());
    ASSERT_NE(Text.find(From), std::string::npos) << From;
    Text.replace(Text.find(From), From.size(), To);
    WriteFile(ListPath(), Text);
    Age(ListPath(), -100);
  }
};

TEST_F(IntShow, LooksEntriesUpOnEveryKindOfList) {
  struct {
    const char *What;
    std::string Text;
  } Lists[] = {
      {"CR LF", List("\r\n")},
      {"LF", List("\n")},
      {"CR LF, ended by a byte 26", List("\r\n", "\x1A" "--------D-2130----\r\nINT 21 - junk\r\n")},
      {"no line end at the very end", List("\r\n").substr(0, List("\r\n").size() - 2)},
  };
  // In full: the row, then the entry's lines from its title line on.
  const std::string ExitText = std::string(ExitRow) + ExitLines;
  const std::string ExecText = std::string(ExecRow) + "INT 21 U - DOS 2+ - EXEC (with a second register)\n\tAX = 4B00h\n";
  const std::string VersionText =
      std::string(VersionRow) + "INT 21 - DOS 2+ - GET VERSION\n\tAH = 30h\nReturn: AL = major version\n";
  const std::string VideoText = VideoRow + "INT 10 - VIDEO - an entry without a function\n\n\tbody of the video entry\n";
  struct {
    std::vector<std::string> Args;
    std::string Out;
    int Code;
  } Cases[] = {
      {{"21", "4C"}, ExitText, 0},
      {{"21/4c"}, ExitText, 0},
      {{"INT 21/AH=4Ch"}, ExitText, 0},
      {{"INT", "21/AH=4Ch"}, ExitText, 0},
      {{"21/AX=4B00h"}, ExecText, 0},  // followed by a '!' section; the one entry that covers it
      {{"21", "30"}, VersionText, 0},  // the last entry
      {{"10"}, VideoText, 0},          // keyed by the interrupt alone
      {{"-r", "10"}, VideoRow, 0},
      {{"21"}, std::string(ExitRow) + ExecRow + VersionRow, 0},
      {{"-l"}, std::string(ExitRow) + ExecRow + VideoRow + VersionRow, 0},
      {{"-s", "version"}, VersionRow, 0},
      {{"--search=EXEC"}, ExecRow, 0},
      {{"-c", "V", "-l"}, VideoRow, 0},
      {{"--category", "D", "-s", "dos"}, std::string(ExitRow) + ExecRow + VersionRow, 0},
      {{"21", "4C", "-c", "V"}, "", 1},
      {{"99"}, "", 1},
      {{"21", "4D"}, "", 1},
      {{"-s", "nowhere"}, "", 1},
  };
  for (const auto &L : Lists) {
    SCOPED_TRACE(L.What);
    Build(L.Text);
    for (const auto &Case : Cases) {
      std::string Args;
      for (const std::string &A : Case.Args) Args += A + " ";
      SCOPED_TRACE(Args);
      TRunResult R = Show(Case.Args);
      EXPECT_EQ(R.ExitCode, Case.Code) << R.Err;
      EXPECT_EQ(R.Out, Case.Out);
      // Nothing found: one line that says so.
      if (Case.Code == 1)
        EXPECT_EQ(R.Err.compare(0, 18, "intshow: no entry "), 0) << R.Err;
      else
        EXPECT_EQ(R.Err, "");
      EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), Case.Code == 1 ? 1 : 0);
    }
    // Several entries in full: an empty line between them.
    TRunResult R = Show({"-c", "D", "-s", "E", "21", "4C"});
    EXPECT_EQ(R.Out, ExitText);
  }
}

TEST_F(IntShow, SeveralEntriesInFullAreSeparatedByAnEmptyLine) {
  std::string Text = List("\r\n") +
                     "--------D-214C----------------------\r\nINT 21 - OTHER DOS - EXIT AGAIN\r\n\tsecond\r\n";
  Build(Text);
  TRunResult R = Show({"21", "4C"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Out, std::string(ExitRow) + ExitLines + "\n" +
                       "INT 21 - AH=  4C            - OTHER DOS - EXIT AGAIN\nINT 21 - OTHER DOS - EXIT AGAIN\n\tsecond\n");
}

// Keys of every kind, for the matching rules: the interrupt alone, AH, AX,
// AL alone, a second register, two entries of one key from two vendors,
// and a table.
const char *const RuleLines[] = {
    "--------D-21------------------------",
    "INT 21 - DOS 1+ - FUNCTION DISPATCHER",
    "\tAH = function",
    "--------D-214C----------------------",
    "INT 21 - DOS 2+ - EXIT",
    "\tAH = 4Ch",
    "--------D-214400--------------------",
    "INT 21 - DOS 2+ - IOCTL - GET DEVICE INFORMATION",
    "\tAX = 4400h",
    "--------D-214401--------------------",
    "INT 21 U - DOS 2+ - IOCTL - SET DEVICE INFORMATION",
    "\tAX = 4401h",
    "--------D-213F----------------------",
    "INT 21 - DOS 2+ - READ FROM FILE",
    "\tAH = 3Fh",
    "--------N-213F----------------------",
    "INT 21 - Novell NetWare - READ FROM FILE",
    "\tAH = 3Fh",
    "--------X-2D--00--------------------",
    "INT 2D - AMIS - INSTALLATION CHECK",
    "\tAL = 00h",
    "--------X-2D--01--------------------",
    "INT 2D - AMIS - GET ENTRY POINT",
    "\tAL = 01h",
    "--------U-60----DI0601--------------",
    "INT 60 - FTP - GET VERSION",
    "\tDI = 0601h",
    "--------V-104F00--------------------",
    "INT 10 - VESA SuperVGA BIOS - GET INFORMATION",
    "\tAX = 4F00h",
    "",
    "Format of SuperVGA information:",
    "Offset\tSize\tDescription\t(Table 01395)",
    " 00h  4 BYTEs\tsignature",
    " 04h\tWORD\tversion",
    "",
    "--------V-104F00BL02----------------",
    "INT 10 P - VESA VBE/AF - GET INFORMATION",
    "\tBL = 02h",
    "(Table 01396)",
    " 00h\tWORD\tno caption",
    "--------P-31------------------------",
    "INT 31 P - DPMI 0.9+ - the interrupt alone",
};

std::string RuleList() {
  std::string Text;
  for (const char *Line : RuleLines) Text += std::string(Line) + "\r\n";
  return Text;
}

const char DispatcherRow[] = "INT 21 -                    - DOS 1+ - FUNCTION DISPATCHER\n";
const char RuleExitRow[] = "INT 21 - AH=  4C            - DOS 2+ - EXIT\n";
const char IoctlRows[] =
    "INT 21 - AX=4400            - DOS 2+ - IOCTL - GET DEVICE INFORMATION\n"
    "INT 21 - AX=4401            - U - DOS 2+ - IOCTL - SET DEVICE INFORMATION\n";
const char DosReadRow[] = "INT 21 - AH=  3F            - DOS 2+ - READ FROM FILE\n";
const char NovellReadRow[] = "INT 21 - AH=  3F            - Novell NetWare - READ FROM FILE\n";
const char AmisRows[] =
    "INT 2D - AL=  00            - AMIS - INSTALLATION CHECK\n"
    "INT 2D - AL=  01            - AMIS - GET ENTRY POINT\n";
const char VesaRow[] = "INT 10 - AX=4F00            - VESA SuperVGA BIOS - GET INFORMATION\n";
const char VbeRow[] = "INT 10 - AX=4F00 ; BL=  02  - P - VESA VBE/AF - GET INFORMATION\n";

TEST_F(IntShow, EveryReferenceFindsWhatItNames) {
  Build(RuleList());
  const std::string Exit = std::string(RuleExitRow) + "INT 21 - DOS 2+ - EXIT\n\tAH = 4Ch\n";
  const std::string DosRead = std::string(DosReadRow) + "INT 21 - DOS 2+ - READ FROM FILE\n\tAH = 3Fh\n";
  const std::string NovellRead = std::string(NovellReadRow) + "INT 21 - Novell NetWare - READ FROM FILE\n\tAH = 3Fh\n";
  const std::string Amis0 = "INT 2D - AL=  00            - AMIS - INSTALLATION CHECK\n"
                            "INT 2D - AMIS - INSTALLATION CHECK\n\tAL = 00h\n";
  const std::string Ftp = "INT 60 -         ; DI=0601  - FTP - GET VERSION\nINT 60 - FTP - GET VERSION\n\tDI = 0601h\n";
  const std::string Vesa = std::string(VesaRow) +
                           "INT 10 - VESA SuperVGA BIOS - GET INFORMATION\n\tAX = 4F00h\n\nFormat of SuperVGA "
                           "information:\nOffset\tSize\tDescription\t(Table 01395)\n 00h  4 BYTEs\tsignature\n"
                           " 04h\tWORD\tversion\n\n";
  const std::string Vbe = std::string(VbeRow) +
                          "INT 10 P - VESA VBE/AF - GET INFORMATION\n\tBL = 02h\n(Table 01396)\n 00h\tWORD\tno caption\n";
  const std::string Dispatcher =
      std::string(DispatcherRow) + "INT 21 - DOS 1+ - FUNCTION DISPATCHER\n\tAH = function\n";
  struct {
    std::vector<std::string> Args;
    std::string Out;
  } Cases[] = {
      // Exact matches in full, then the rows of those with more registers.
      {{"21", "4C"}, Exit},
      {{"INT 10/AX=4F00h"}, Vesa + "\n" + VbeRow},
      {{"INT 10/AX=4F00h/BL=02h"}, Vbe},
      {{"int 10h/ax=4f00h/bl=02h"}, Vbe},
      {{"21"}, Dispatcher + "\n" + RuleExitRow + IoctlRows + DosReadRow + NovellReadRow},
      // Without an exact match: one entry in full, several as rows.
      {{"21", "4C00"}, Exit},
      {{"INT 21/AX=4C00h"}, Exit},
      {{"INT 21/AH=44h"}, IoctlRows},
      {{"2D"}, AmisRows},
      {{"10"}, std::string(VesaRow) + VbeRow},
      // Any register; AL alone; a second register alone.
      {{"INT 2D/AL=00h"}, Amis0},
      {{"INT 2D/AL=00h\"DTown\""}, Amis0},  // a qualifier that no title holds changes nothing
      {{"INT 60/DI=0601h"}, Ftp},
      {{"INT 60h/DI=0601h\"ftp\""}, Ftp},
      // Qualifiers pick among the entries of one key.
      {{"INT 21/AH=3Fh\"Novell\""}, NovellRead},
      {{"INT 21/AH=3Fh\"DOS\""}, DosRead},
      {{"INT 21/AH=3Fh"}, DosRead + "\n" + NovellRead},
      {{"INT 21/AH=3Fh\"nobody\""}, DosRead + "\n" + NovellRead},
      // Full or rows, as asked.
      {{"-r", "INT 21/AH=3Fh"}, std::string(DosReadRow) + NovellReadRow},
      {{"--rows", "21", "4C"}, RuleExitRow},
      {{"-f", "2D"}, Amis0 + "\nINT 2D - AL=  01            - AMIS - GET ENTRY POINT\n"
                              "INT 2D - AMIS - GET ENTRY POINT\n\tAL = 01h\n"},
      {{"--full", "10"}, Vesa + "\n" + Vbe},
      {{"31"}, "INT 31 -                    - P - DPMI 0.9+ - the interrupt alone\n"
               "INT 31 P - DPMI 0.9+ - the interrupt alone\n"},
      // Tables: from the caption (a line that ends in ':') to the line
      // before the next empty line or separator line.
      {{"#01395"}, "Format of SuperVGA information:\nOffset\tSize\tDescription\t(Table 01395)\n"
                   " 00h  4 BYTEs\tsignature\n 04h\tWORD\tversion\n"},
      {{"#1396"}, "(Table 01396)\n 00h\tWORD\tno caption\n"},
  };
  for (const auto &Case : Cases) {
    std::string Args;
    for (const std::string &A : Case.Args) Args += A + " ";
    SCOPED_TRACE(Args);
    TRunResult R = Show(Case.Args);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Case.Out);
    EXPECT_EQ(R.Err, "");
  }
  struct {
    std::vector<std::string> Args;
    const char *Err;
  } Nothing[] = {
      {{"21/AX=FFFFh"}, "intshow: no entry for INT 21/AX=FFFFh\n"},
      {{"21", "4D"}, "intshow: no entry for INT 21/AH=4Dh\n"},
      {{"INT 2D/AL=02h"}, "intshow: no entry for INT 2D/AL=02h\n"},
      {{"INT 60/DI=0602h"}, "intshow: no entry for INT 60/DI=0602h\n"},
      {{"#01397"}, "intshow: no table #01397\n"},
      {{"-s", "nowhere"}, "intshow: no entry whose title holds nowhere\n"},
  };
  for (const auto &Case : Nothing) {
    SCOPED_TRACE(Case.Err);
    TRunResult R = Show(Case.Args);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err, Case.Err);
  }
}

// Options as getopt_long reads them; an argument repeated in a message is
// cut.
TEST_F(IntShow, Options) {
  Build(List("\r\n"));
  struct {
    std::vector<std::string> Args;
    std::string Out;
  } Cases[] = {
      {{"-sversion"}, VersionRow},
      {{"--search=version"}, VersionRow},
      {{"--sea", "version"}, VersionRow},
      {{"-cV", "-l"}, VideoRow},
      {{"-l", "--category=V"}, VideoRow},
      {{"-rl", "21", "30"}, VersionRow},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Args[0]);
    TRunResult R = Show(Case.Args);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(R.Out, Case.Out);
  }
  EXPECT_EQ(Show({"-h"}).Out.compare(0, 15, "Usage: intshow "), 0);
  for (std::vector<std::string> Args : std::vector<std::vector<std::string>>{
           {"--bogus", "21"}, {"--search"}, {"-f", "-r", "21"}, {"--list=yes"}, {std::string(5000, '9')},
           {"-c", std::string(5000, 'V'), "21"}, {"--" + std::string(5000, 'x')}}) {
    TRunResult R = Show(Args);
    EXPECT_EQ(R.ExitCode, 2) << R.Err;
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << R.Err;
    EXPECT_LT(R.Err.size(), 200u) << "a long argument is cut";
  }
}

#ifndef _WIN32  // the locale of a Windows program is its console's code page
TEST_F(IntShow, TextsFollowTheLocale) {
  Build(List("\r\n"));
  EXPECT_NE(Show({"21", "4C"}, "C.UTF-8").Out.find("(\u00A2)"), std::string::npos);
  EXPECT_NE(Show({"21", "4C"}, "C").Out.find("(\x9B)"), std::string::npos);
}

// A search text is taken in the locale's characters and looked for in code
// page 437, the list's.
TEST_F(IntShow, SearchTextsFollowTheLocale) {
  Build(List("\r\n", "--------D-2140----\r\nINT 21 - F\x81R ALLE \x9B\r\n"));
  const std::string Row = "INT 21 - AH=  40            - F\x81R ALLE \x9B\n";
  const std::string Utf8Row = "INT 21 - AH=  40            - F\u00FCR ALLE \u00A2\n";
  TRunResult R = Show({"-s", "f\u00FCr"}, "C.UTF-8");
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, Utf8Row);
  EXPECT_EQ(Show({"--search=\u00A2"}, "en_US.UTF-8").Out, Utf8Row);
  EXPECT_EQ(Show({"-s", "f\x81r"}, "C").Out, Row);
  R = Show({"-s", "f\u00FCr"}, "C");  // two bytes that no title holds
  EXPECT_EQ(R.ExitCode, 1);
  R = Show({"-s", "\u20AC"}, "C.UTF-8");  // not in code page 437
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Err, "intshow: no entry whose title holds \u20AC\n");
}
#endif

TEST_F(IntShow, UsageAndVersion) {
  TRunResult Help = Show({"--help"});
  EXPECT_EQ(Help.ExitCode, 0);
  EXPECT_EQ(Help.Out.compare(0, 15, "Usage: intshow "), 0);
  TRunResult Version = Show({"--version"});
  EXPECT_EQ(Version.ExitCode, 0);
  EXPECT_EQ(Version.Out, "intshow (KARVO) " KARVO_VERSION_STRING "\n");
  Build(List("\r\n"));
  for (std::vector<std::string> Args : std::vector<std::vector<std::string>>{
           {}, {"-x"}, {"XYZ"}, {"-c"}, {"-c", "DV", "21"}, {"21", "4C", "00", "11"}, {"-s", ""}}) {
    TRunResult R = Show(Args);
    EXPECT_EQ(R.ExitCode, 2) << (Args.empty() ? "" : Args[0]);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err.compare(0, 9, "intshow: "), 0) << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << "one line";
  }
}

// An index that does not match its list is refused: it would show the
// wrong entry.
TEST_F(IntShow, AStaleOrDamagedIndexIsRefused) {
  auto Byte = [](int V) { return std::string(1, static_cast<char>(V)); };
  struct {
    const char *What;
    std::function<void(IntShow &)> Spoil;
    std::vector<std::string> Args;
    const char *Says;
  } Cases[] = {
      {"the list is newer", [](IntShow &T) { T.Age(T.ListPath(), 100); }, {"21"}, "run intscan"},
      {"the list was edited, its time put back",
       [](IntShow &T) {
         std::string Text = ReadFile(T.ListPath());
         Text.replace(Text.find("\"EXIT\""), 6, "\"QUIT\"");
         WriteFile(T.ListPath(), Text);
         T.Age(T.ListPath(), -100);
       },
       {"21", "4C"},
       "run intscan"},
      {"lines were added before an entry, the time put back",
       [](IntShow &T) {
         std::string Text = ReadFile(T.ListPath());
         Text.insert(Text.find("--------D-2130"), "one more line\r\n");
         WriteFile(T.ListPath(), Text);
         T.Age(T.ListPath(), -100);
       },
       {"21", "30"},
       "run intscan"},
      {"the list was cut short, the time put back",
       [](IntShow &T) {
         WriteFile(T.ListPath(), ReadFile(T.ListPath()).substr(0, 100));
         T.Age(T.ListPath(), -100);
       },
       {"-l"},
       "run intscan"},
      {"the index is cut in a record",
       [](IntShow &T) { WriteFile(T.IndexPath(), ReadFile(T.IndexPath()).substr(0, 4 + 105 + 50)); },
       {"-l"},
       "damaged"},
      {"the count is below zero",
       [&](IntShow &T) {
         std::string I = ReadFile(T.IndexPath());
         I.replace(0, 4, Byte(0xFF) + Byte(0xFF) + Byte(0xFF) + Byte(0xFF));
         WriteFile(T.IndexPath(), I);
       },
       {"-l"},
       "damaged"},
      {"the count says more than there is",
       [&](IntShow &T) {
         std::string I = ReadFile(T.IndexPath());
         I.replace(0, 4, Byte(5) + Byte(0) + Byte(0) + Byte(0));
         WriteFile(T.IndexPath(), I);
       },
       {"-l"},
       "damaged"},
      {"an entry's position lies past the list",
       [&](IntShow &T) {
         std::string I = ReadFile(T.IndexPath());
         I.replace(4 + 105 * 3, 4, Byte(0) + Byte(0) + Byte(1) + Byte(0));
         WriteFile(T.IndexPath(), I);
       },
       {"21", "30"},
       "run intscan"},
      {"the index is empty", [](IntShow &T) { WriteFile(T.IndexPath(), ""); }, {"-l"}, "damaged"},
      // The separator line is verified as well as the title line.
      {"a separator line was edited, the time put back",
       [](IntShow &T) { T.Edit("--------D-214C", "--------D-214D"); }, {"21", "4C"}, "run intscan"},
      {"a category was edited, the time put back",
       [](IntShow &T) { T.Edit("--------D-214C", "--------X-214C"); }, {"21", "4C"}, "run intscan"},
      {"a flag word was edited, the time put back", [](IntShow &T) { T.Edit("INT 21 U - DOS", "INT 21 - - DOS"); },
       {"21/AX=4B00h"}, "run intscan"},
      // Row queries read the list too.
      {"-l, a title edited, the time put back", [](IntShow &T) { T.Edit("\"EXIT\"", "\"QUIT\""); }, {"-l"},
       "run intscan"},
      {"-s, a title edited, the time put back", [](IntShow &T) { T.Edit("\"EXIT\"", "\"QUIT\""); },
       {"-s", "exit"}, "run intscan"},
      {"rows of an interrupt, a separator line edited, the time put back",
       [](IntShow &T) { T.Edit("--------D-2130", "--------D-2131"); }, {"21"}, "run intscan"},
      // Nothing reaches standard output before the last record is checked.
      {"-l, only the last entry edited, the time put back",
       [](IntShow &T) { T.Edit("GET VERSION", "GET VERSIOX"); }, {"-l"}, "run intscan"},
      {"several in full, only the last edited, the time put back",
       [](IntShow &T) { T.Edit("GET VERSION", "GET VERSIOX"); }, {"-f", "21"}, "run intscan"},
      {"-l, the last record's position spoiled",
       [&](IntShow &T) {
         std::string I = ReadFile(T.IndexPath());
         I.replace(4 + 105 * 3, 4, Byte(9) + Byte(0) + Byte(0) + Byte(0));
         WriteFile(T.IndexPath(), I);
       },
       {"-l"}, "run intscan"},

      // The whole list is walked for -s and -l: an entry that the index
      // lacks is seen even where every record still matches.
      {"-s, an entry added at the end, the time put back",
       [](IntShow &T) {
         WriteFile(T.ListPath(), ReadFile(T.ListPath()) + "--------D-2131----------------------\r\n"
                                                          "INT 21 - DOS 2+ - GET VERSION AGAIN\r\n");
         T.Age(T.ListPath(), -100);
       },
       {"-s", "version"}, "run intscan"},
      {"-l, an entry added at the end, the time put back",
       [](IntShow &T) {
         WriteFile(T.ListPath(), ReadFile(T.ListPath()) + "--------D-2131----------------------\r\n"
                                                          "INT 21 - DOS 2+ - GET VERSION AGAIN\r\n");
         T.Age(T.ListPath(), -100);
       },
       {"-l"}, "run intscan"},

      {"no index", [](IntShow &T) { RemoveFile(T.IndexPath()); }, {"-l"}, "run intscan to build it"},
      {"no list", [](IntShow &T) { RemoveFile(T.ListPath()); }, {"-l"}, "no interrupt list"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    Build(List("\r\n"));
    Case.Spoil(*this);
    TRunResult R = Show(Case.Args);
    EXPECT_EQ(R.ExitCode, 2);
    EXPECT_EQ(R.Signal, 0);
    EXPECT_NE(R.Err.find(Case.Says), std::string::npos) << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << "one line";
    EXPECT_EQ(R.Out, "") << "nothing shown";
    EXPECT_EQ(R.Out.find("EXIT"), std::string::npos) << "no wrong entry shown";
    EXPECT_EQ(R.Out.find("QUIT"), std::string::npos) << "no wrong entry shown";
  }
}

#ifndef _WIN32
// A list that is no regular file (a FIFO that nobody writes, a device that
// never ends, a folder), itself or through a link, is refused with one line
// that names it, by every way of reading it; nothing waits or grows.
TEST_F(IntShow, AListThatIsNoRegularFileIsRefused) {
  struct {
    const char *What;
    std::function<void(const std::string &)> Make;
  } Kinds[] = {
      {"a FIFO", [](const std::string &P) { ASSERT_EQ(mkfifo(P.c_str(), 0644), 0); }},
      {"a link to /dev/zero", [](const std::string &P) { ASSERT_EQ(symlink("/dev/zero", P.c_str()), 0); }},
      {"a folder", [](const std::string &P) { ASSERT_TRUE(MakeDir(P)); }},
  };
  for (const auto &Kind : Kinds) {
    for (std::vector<std::string> Args :
         {std::vector<std::string>{"21", "4C"}, {"-s", "exit"}, {"-l"}, {"#01395"}, {"--html", Root + "/site"}}) {
      SCOPED_TRACE(std::string(Kind.What) + ": " + Args[0]);
      Build(List("\r\n"));
      RemoveFile(ListPath());
      Kind.Make(ListPath());
      TRunResult R = Show(Args);
      EXPECT_EQ(R.ExitCode, 2);
      EXPECT_EQ(R.Out, "");
      EXPECT_EQ(R.Err, "intshow: the interrupt list " + ListPath() + " is no regular file\n");
      EXPECT_FALSE(FileExists(Root + "/site/index.html"));
      if (rmdir(ListPath().c_str()) != 0) RemoveFile(ListPath());
    }
  }
  // A companion list too.
  Build(List("\r\n"));
  ASSERT_EQ(mkfifo((Root + "/intlist/ports.lst").c_str(), 0644), 0);
  TRunResult R = Show({"PORT", "60"});
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Err, "intshow: the companion list " + Root + "/intlist/ports.lst is no regular file\n");
}
#endif

// A file's name as the system has it: the root's name as KARVOPATH gives
// it; below it, on Windows, the names the program forms (its file system
// takes them in any case), with the system's separators.
std::string AsShown(const std::string &Root, std::string Path) {
#ifdef _WIN32
  for (std::size_t I = 0; I < Path.size(); ++I)
    Path[I] = Path[I] == '/' ? '\\'
              : I < Root.size() ? Path[I]
                                : static_cast<char>(std::toupper(static_cast<unsigned char>(Path[I])));
#else
  (void)Root;
#endif
  return Path;
}

// An index that cannot be opened or read is a failure (exit 2, one line
// that names the file as the system knows it), never "nothing found".
TEST_F(IntShow, AnIndexThatCannotBeReadIsAFailure) {
  Build(List("\r\n"));
  RemoveFile(IndexPath());
  ASSERT_TRUE(MakeDir(IndexPath()));
  TRunResult R = Show({"21", "4C"});
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Out, "");
#ifdef _WIN32  // the system's file look-up takes no directory for a file
  EXPECT_EQ(R.Err, "intshow: no index " + AsShown(Root, IndexPath()) + "; run intscan to build it\n");
#else
  EXPECT_EQ(R.Err, "intshow: cannot read the index " + AsShown(Root, IndexPath()) + "\n");
#endif
}

// Entries far apart are checked by their own places, those close together
// by the walk through the list: both find a list edited behind its index's
// back, whichever entry it hits, before anything is shown.
TEST_F(IntShow, FarAndNearEntriesAreVerifiedAlike) {
  std::string Filler;
  for (int I = 0; I < 4000; ++I) Filler += "\tfiller line of an entry's text, there to keep entries apart\r\n";
  std::string Text;
  for (int N = 0; N < 6; ++N) {
    char Separator[64];
    std::snprintf(Separator, sizeof Separator, "--------D-21%02X----\r\nINT 21 - ENTRY %d\r\n", 0x50 + N, N);
    Text += Separator + std::string("\tbody\r\n") + (N % 2 == 0 ? Filler : "");
  }
  Build(Text);
  for (const std::vector<std::string> &Args : std::vector<std::vector<std::string>>{{"-l"}, {"21"}, {"-f", "21"}}) {
    TRunResult R = Show(Args);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(std::count(R.Out.begin(), R.Out.end(), '\n'), Args[0] == "-f" ? 6 * 3 + 5 + 3 * 4000 : 6);
  }
  for (int N = 0; N < 6; ++N) {
    SCOPED_TRACE(N);
    Build(Text);
    Edit("ENTRY " + std::to_string(N), "ENTRX " + std::to_string(N));
    for (const std::vector<std::string> &Args : std::vector<std::vector<std::string>>{{"-l"}, {"21"}, {"-s", "entry"}}) {
      TRunResult R = Show(Args);
      EXPECT_EQ(R.ExitCode, 2) << Args[0];
      EXPECT_EQ(R.Out, "");
      EXPECT_NE(R.Err.find("run intscan"), std::string::npos) << R.Err;
    }
  }
}

#ifndef _WIN32  // fault injection
// A list or an index that cannot be read: one line, exit 2, nothing shown.
TEST_F(IntShow, ReadFailuresEndTheRun) {
  Build(List("\r\n"));
  for (const char *Fault : {"read:INTERRUP.IDX", "read:INTERRUP.LST"}) {
    for (const std::vector<std::string> &Args : std::vector<std::vector<std::string>>{{"21", "4C"}, {"-l"}}) {
      SCOPED_TRACE(std::string(Fault) + " " + Args[0]);
      TRunOptions O;
      O.Args = Args;
      O.Env["KARVOPATH"] = Root;
      O.Env["KARVO_DRIVES"] = Drives;
      O.Env["LD_PRELOAD"] = FAULTS_LIBRARY;
      O.Env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
      O.Env["KARVO_FAULT"] = Fault;
      TRunResult R = RunProgram(INTSHOW_PATH, O);
      EXPECT_EQ(R.ExitCode, 2);
      EXPECT_EQ(R.Out, "");
      EXPECT_EQ(R.Err.compare(0, 22, "intshow: cannot read t"), 0) << R.Err;
      EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << R.Err;
    }
  }
}
#endif

// Messages name the files as the system knows them, not in their DOS form.
TEST_F(IntShow, MessagesNameTheRealFiles) {
  Build(List("\r\n"));
  Age(ListPath(), 100);
  EXPECT_EQ(Show({"21"}).Err, "intshow: the list is newer than its index; run intscan to build it again\n");
  RemoveFile(IndexPath());
  EXPECT_EQ(Show({"21"}).Err, "intshow: no index " + AsShown(Root, IndexPath()) + "; run intscan to build it\n");
  RemoveFile(ListPath());
  EXPECT_EQ(Show({"21"}).Err, "intshow: no interrupt list " + AsShown(Root, ListPath()) + "\n");
}

// Entries whose lines are longer than the scan's pieces, or than any
// fixed look-back, are found again in a fresh index.
TEST_F(IntShow, LongLinesAreFoundAgain) {
  const std::string LongTitle = "INT 21 - LONG TITLE " + std::string(1200, 'T');
  const std::string LongSeparator = "--------D-2131" + std::string(1200, '-');
  const std::string CRs = "INT 21 - TITLE WITH CRS" + std::string(1100, '\r') + " END";
  const std::string Text = List("\r\n") + "--------D-2132----\r\n" + LongTitle + "\r\nbody 32\r\n" + LongSeparator +
                           "\r\nINT 21 - after a long separator\r\nbody 31\r\n--------D-2133----\r\n" + CRs +
                           "\r\nbody 33\r\n";
  Build(Text);
  TRunResult R = Show({"21", "32"});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, "INT 21 - AH=  32            - LONG TITLE " + std::string(79 - 11, 'T') + "\n" + LongTitle +
                       "\nbody 32\n");
  R = Show({"21", "31"});  // the separator's second piece is the entry's title line
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find("body 31\n"), std::string::npos) << R.Out;
  R = Show({"21", "33"});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Out.find("TITLE WITH CRS END\nbody 33\n"), std::string::npos) << R.Out;
  R = Show({"-l"});
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  // Every record of the index (the long separator line's pieces open
  // entries of their own, by the scan's rules).
  EXPECT_EQ(std::count(R.Out.begin(), R.Out.end(), '\n'), static_cast<long>(ReadFile(IndexPath()).size() - 4) / 105);
}

#ifndef _WIN32  // a full device
TEST_F(IntShow, OutputThatCannotBeWrittenIsNoSuccess) {
  Build(List("\r\n"));
  TRunOptions O;
  O.Args = {"-l"};
  O.Env["KARVOPATH"] = Root;
  O.StdoutFile = "/dev/full";
  TRunResult R = RunProgram(INTSHOW_PATH, O);
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Err, "intshow: the output could not be written\n");
  for (const char *Option : {"--help", "-h", "--version"}) {
    O.Args = {Option};
    R = RunProgram(INTSHOW_PATH, O);
    EXPECT_EQ(R.ExitCode, 2) << Option;
    EXPECT_EQ(R.Err, "intshow: the output could not be written\n");
  }
}
#endif

TEST_F(IntShow, WithoutKarvoPath) {
  TRunOptions O;
  O.Args = {"21"};
  O.Unset.push_back("KARVOPATH");
  TRunResult R = RunProgram(INTSHOW_PATH, O);
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Err, "intshow: Environement variable KARVOPATH missing\n");
}

TEST_F(IntShow, TheSampleList) {
  Build(ReadFile(SAMPLE_LIST));
  TRunResult R = Show({"INT 21/AH=4Ch"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Out.find("END THE PROGRAM WITH A RETURN CODE\n\tAH = 4Ch\n"), std::string::npos) << R.Out;
  R = Show({"-r", "16"});
  EXPECT_EQ(R.Out, "INT 16 - " + std::string(18, ' ') + " - KEYBOARD - the last entry of the sample\n");
}

}  // namespace
