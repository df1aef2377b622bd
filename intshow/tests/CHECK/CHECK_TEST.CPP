// intshow --check run for real on a small pair of lists without faults, and
// on copies of them with one fault planted each.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "CHECK.H"
#include "TESTSUPPORT/RUN.H"

namespace {

std::string Fixture(const char *File) { return ReadFile(std::string(FIXTURE_DIR) + "/" + File); }

// The fixture's lists in a folder of their own, Interrupts and Ports as
// given.
std::string ListsFolder(const std::string &Interrupts, const std::string &Ports) {
  std::string Dir = MakeScratchDir("check");
  WriteFile(Dir + "/INTERRUP.LST", Interrupts);
  WriteFile(Dir + "/PORTS.LST", Ports);
  return Dir;
}

// Text with its first From replaced by To (From must be there).
std::string Plant(std::string Text, const std::string &From, const std::string &To) {
  std::size_t At = Text.find(From);
  EXPECT_NE(At, std::string::npos) << From;
  if (At != std::string::npos) Text.replace(At, From.size(), To);
  return Text;
}

TRunResult Check(const std::string &Dir, const std::string &Kinds = std::string()) {
  TRunOptions O;
  O.Args = {Kinds.empty() ? "--check" : "--check=" + Kinds, Dir};
  O.Env["KARVO_DRIVES"] = MakeScratchDir("drives");
  O.Unset = {"KARVOPATH"};
  return RunProgram(INTSHOW_PATH, O);
}

std::string LastLine(const std::string &Text) {
  std::string T = Text;
  if (!T.empty() && T.back() == '\n') T.pop_back();
  return T.substr(T.rfind('\n') + 1);
}

TEST(Check, TheFixtureHasNoFaultInAnyKind) {
  std::string Dir = ListsFolder(Fixture("INTERRUP.LST"), Fixture("PORTS.LST"));
  TRunResult R = Check(Dir, "all");
  EXPECT_EQ(R.ExitCode, 0) << R.Out << R.Err;
  EXPECT_EQ(R.Out, "0 warnings in 2 files\n");
  // CR LF line ends and a byte 26 at the very end are how DOS wrote them.
  auto Dos = [](const std::string &Text) {
    std::string Out;
    for (char C : Text) Out += C == '\n' ? std::string("\r\n") : std::string(1, C);
    return Out + "\x1A";
  };
  Dir = ListsFolder(Dos(Fixture("INTERRUP.LST")), Dos(Fixture("PORTS.LST")));
  R = Check(Dir, "all");
  EXPECT_EQ(R.ExitCode, 0) << R.Out << R.Err;
  EXPECT_EQ(R.Out, "0 warnings in 2 files\n");
}

// One fault of each kind, planted in a copy, found at its line and column;
// alone, but where it leaves a reference leading nowhere.
TEST(Check, EachPlantedFaultIsFoundAtItsLineAndColumn) {
  struct {
    bool InPorts;
    std::string From, To;
    std::string Kinds;
    std::string Finding;  // the first line of the report, after the folder
    std::string Summary = std::string();
  } Cases[] = {
      {false, "INT 21/AH=4Ch\n", "INT 21/AH=4Dh\n", "",
       "INTERRUP.LST:10:17: warning: reference 'INT 21/AH=4Dh' names no entry; did you mean 'INT 21/AH=4Ch'? "
       "[unresolved-reference]"},
      {false, "(see #00001)", "(see #00009)", "",
       "INTERRUP.LST:18:24: warning: reference '#00009' names no table; did you mean '#00001'? "
       "[unresolved-reference]"},
      {true, "#P0001\n", "#P00001\n", "",
       "PORTS.LST:6:24: warning: reference '#P00001' names no table; did you mean '#P0001'? [unresolved-reference]"},
      {false, "\"VIDEO\",", "\"VIDEO,", "",
       "INTERRUP.LST:23:23: warning: SeeAlso item 'INT 10/AH=00h\"VIDEO,#00002' has an unbalanced double quote "
       "[seealso-quote]"},
      {false, "SeeAlso: AH=00h,", "SeeAlso: AH=00h,00001,", "",
       "INTERRUP.LST:19:17: warning: SeeAlso item '00001' is a table number without its '#'; did you mean "
       "'#00001'? [seealso-hash]"},
      {false, " 00h\tsuccess\n", " 00h\tsuccess\n-------D-2130------------------------------\nINT 21 - VERSION\n", "",
       "INTERRUP.LST:27:1: warning: separator line of 7 dashes: the reader takes only 8 for one, and reads this "
       "entry as text of the one before [separator]"},
      {false, " 00h\tsuccess\n", " 00h\tsuccess\n--------D-G1------------------------------\nINT G1 - NO NUMBER\n", "",
       "INTERRUP.LST:27:11: warning: no hex interrupt number at column 11 ('G1'): the reader files this entry "
       "under INT 00 [separator]"},
      {false, "--------D-214C", "--------Z-214C", "",
       "INTERRUP.LST:20:9: warning: category letter 'Z' is not named in the list's CATEGORIES note [category]"},
      {false, "INT 10 - VIDEO - GET", "INT 11 - VIDEO - GET", "",
       "INTERRUP.LST:16:5: warning: title line names 'INT 11', its separator line 'INT 10' [title-mismatch]"},
      {true, "PORT 03D4-03D5 - CRT", "PROT 03D4-03D5 - CRT", "",
       "PORTS.LST:5:1: warning: title line does not begin with a key of this list ('PORT ...'): the reader takes "
       "the section for no entry [title-mismatch]",
       // and so the reference to the port leads nowhere
       "2 warnings in 2 files"},
      {false, " 00h\tsuccess\n", " 00h\tsuccess\n\nValue\tDescription\t(Table 00001)\n 01h\tagain\n", "",
       "INTERRUP.LST:28:19: warning: table 00001 is labelled a second time (first at line 13): its references lead "
       "to the first [table-duplicate]"},
      {false, "(Table 00002)", "(Table 00002)\t(Table 00003)", "",
       "INTERRUP.LST:25:40: warning: a second table label on one line ('00003') [table-labels]"},
      {false, "\tAH = 4Ch", "\tAH =\r 4Ch", "",
       "INTERRUP.LST:22:6: warning: CR without its line feed: the reader drops it, where an editor may end the line "
       "[line-end]"},
      {false, " 00h\tsuccess\n", " 00h\tsuccess\n\x1A--------D-2130---------\nINT 21 - LOST\n", "",
       "INTERRUP.LST:27:1: warning: byte 26 ends the list for the reader: the 38 bytes after it are never read "
       "[line-end]"},
      {false, "mode (see #00001)", "mode", "table-unreferenced",
       "INTERRUP.LST:13:19: note: table 00001 is referenced nowhere [table-unreferenced]",
       "0 warnings and 1 note in 2 files"},
      // Kinds chosen: the one named is found, the others' faults are not.
      {false, "INT 21/AH=4Ch\n", "INT 21/AH=4Dh\n", "separator,unresolved-reference",
       "INTERRUP.LST:10:17: warning: reference 'INT 21/AH=4Dh' names no entry; did you mean 'INT 21/AH=4Ch'? "
       "[unresolved-reference]"},
      {false, "INT 21/AH=4Ch\n", "INT 21/AH=4Dh\n", "-unresolved-reference", "", "0 warnings in 2 files"},
      {false, "INT 21/AH=4Ch\n", "INT 21/AH=4Dh\n", "separator", "", "0 warnings in 2 files"},
  };
  for (const auto &C : Cases) {
    std::string Interrupts = Fixture("INTERRUP.LST"), Ports = Fixture("PORTS.LST");
    (C.InPorts ? Ports : Interrupts) = Plant(C.InPorts ? Ports : Interrupts, C.From, C.To);
    std::string Dir = ListsFolder(Interrupts, Ports);
    TRunResult R = Check(Dir, C.Kinds);
    std::string Summary = C.Summary.empty() ? "1 warning in 2 files" : C.Summary;
    EXPECT_EQ(R.ExitCode, C.Finding.empty() ? 0 : 1) << C.Finding << "\n" << R.Out << R.Err;
    if (!C.Finding.empty()) {
      EXPECT_NE(("\n" + R.Out).find("\n" + Dir + "/" + C.Finding + "\n"), std::string::npos) << R.Out;
    }
    EXPECT_EQ(LastLine(R.Out), Summary) << R.Out;
  }
}

TEST(Check, AFindingShowsItsLineAndACaretUnderTheItem) {
  std::string Interrupts = Plant(Fixture("INTERRUP.LST"), "PORT 03D4h", "PORT 03D7h");
  Interrupts = Plant(Interrupts, "\tAH = 00h\n", "\tAH = 00h (see #00007)\n");
  std::string Dir = ListsFolder(Interrupts, Fixture("PORTS.LST"));
  TRunResult R = Check(Dir);
  EXPECT_EQ(R.ExitCode, 1);
  // In list order; the caret line keeps the line's tabs.
  EXPECT_EQ(R.Out, Dir + "/INTERRUP.LST:8:16: warning: reference '#00007' names no table; did you mean '#00001'? "
                         "[unresolved-reference]\n"
                         "\tAH = 00h (see #00007)\n"
                         "\t              ^\n" +
                         Dir + "/INTERRUP.LST:19:17: warning: reference 'PORT 03D7h' names no entry; did you mean "
                               "'PORT 03D4h'? [unresolved-reference]\n"
                               "SeeAlso: AH=00h,PORT 03D7h\n"
                               "                ^\n"
                               "2 warnings in 2 files\n");
  EXPECT_EQ(R.Err, "");
}

TEST(Check, WithoutAFolderTheListsBelowKarvoPathAreChecked) {
  std::string Root = MakeScratchDir("check-root");
  MakeDir(Root + "/intlist");
  WriteFile(Root + "/intlist/interrup.lst", Plant(Fixture("INTERRUP.LST"), "(see #00001)", "(see #00009)"));
  WriteFile(Root + "/intlist/ports.lst", Fixture("PORTS.LST"));
  TRunOptions O;
  O.Args = {"--check"};
  O.Env["KARVOPATH"] = Root;
  O.Env["KARVO_DRIVES"] = MakeScratchDir("drives");
  TRunResult R = RunProgram(INTSHOW_PATH, O);
  EXPECT_EQ(R.ExitCode, 1) << R.Err;
  // The name as the system gives it (on Windows in its own case and with its
  // own separators).
  const std::string Finding = "interrup.lst:18:24: warning: reference '#00009' names no table";
#ifdef _WIN32
  std::string Lower = R.Out;
  for (char &C : Lower) C = static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
  EXPECT_NE(Lower.find(Finding), std::string::npos) << R.Out;
#else
  EXPECT_EQ(R.Out.rfind(Root + "/intlist/" + Finding, 0), 0u) << R.Out;
#endif
  EXPECT_EQ(LastLine(R.Out), "1 warning in 2 files");
}

TEST(Check, ListsThatCannotBeReadAndUnknownKindsEndWithStatusTwo) {
  std::string Dir = ListsFolder(Fixture("INTERRUP.LST"), Fixture("PORTS.LST"));
  TRunResult R = Check(Dir, "unresolved-reference,no-such-kind");
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Err, "intshow: no such check: no-such-kind\n");
  EXPECT_EQ(R.Out, "");
  std::string Empty = MakeScratchDir("check-empty");
  R = Check(Empty);
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_NE(R.Err.find("no interrupt list"), std::string::npos) << R.Err;
  R = Check(Empty + "/missing");
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_NE(R.Err.find("cannot read the folder"), std::string::npos) << R.Err;
}

TEST(Check, KindsAreChosenAloneOrLeftOutOfTheDefault) {
  std::set<std::string> Kinds;
  std::string Why;
  std::set<std::string> Default;
  for (std::size_t K = 0; K < CHECK_KIND_COUNT; ++K)
    if (CHECK_KINDS[K].Default) Default.insert(CHECK_KINDS[K].Name);
  ASSERT_TRUE(ChooseCheckKinds("", Kinds, Why));
  EXPECT_EQ(Kinds, Default);
  EXPECT_EQ(Kinds.count("table-unreferenced"), 0u);
  ASSERT_TRUE(ChooseCheckKinds("separator,line-end", Kinds, Why));
  EXPECT_EQ(Kinds, (std::set<std::string>{"separator", "line-end"}));
  ASSERT_TRUE(ChooseCheckKinds("-line-end,-category", Kinds, Why));
  EXPECT_EQ(Kinds.size(), Default.size() - 2);
  EXPECT_EQ(Kinds.count("line-end") + Kinds.count("category"), 0u);
  ASSERT_TRUE(ChooseCheckKinds("all,-separator", Kinds, Why));
  EXPECT_EQ(Kinds.size(), CHECK_KIND_COUNT - 1);
  EXPECT_EQ(Kinds.count("table-unreferenced"), 1u);
  EXPECT_FALSE(ChooseCheckKinds("separator,,line-end", Kinds, Why));
  EXPECT_FALSE(ChooseCheckKinds("-bogus", Kinds, Why));
  EXPECT_EQ(Why, "no such check: -bogus");
}

}  // namespace

namespace {

std::size_t Count(const std::string &Text, const std::string &What) {
  std::size_t N = 0;
  for (std::size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1)) ++N;
  return N;
}

// --json gives the findings of the report, each with its place and kind,
// and nothing on standard output when the lists cannot be read.
TEST(Check, TheFindingsAsJson) {
  std::string Ports = Plant(Fixture("PORTS.LST"), "#P0001\n", "#P00001\n");
  std::string Dir = ListsFolder(Plant(Fixture("INTERRUP.LST"), "INT 21/AH=4Ch\n", "INT 21/AH=4Dh\n"), Ports);
  TRunOptions O;
  O.Args = {"--check", "--json", Dir};
  O.Env["KARVO_DRIVES"] = MakeScratchDir("drives");
  O.Unset = {"KARVOPATH"};
  TRunResult R = RunProgram(INTSHOW_PATH, O);
  EXPECT_EQ(R.ExitCode, 1) << R.Err;
  EXPECT_EQ(R.Err, "");
  EXPECT_NE(R.Out.find("\"format\": \"intshow-check\""), std::string::npos) << R.Out;
  EXPECT_EQ(Count(R.Out, "\"kind\": \"unresolved-reference\""), 2u) << R.Out;
  EXPECT_NE(R.Out.find("\"line\": 10,\n      \"column\": 17,"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("\"line\": 6,\n      \"column\": 24,"), std::string::npos) << R.Out;
  EXPECT_NE(R.Out.find("\"warnings\": 2"), std::string::npos) << R.Out;
  // The same findings as the report.
  TRunResult Text = Check(Dir);
  EXPECT_EQ(LastLine(Text.Out), "2 warnings in 2 files");

  O.Args = {"--check", "--json", Dir + "/none"};
  R = RunProgram(INTSHOW_PATH, O);
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Out, "");
}

}  // namespace
