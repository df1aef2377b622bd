// Whole runs of intscan.
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TESTSUPPORT/RUN.H"
#include "TESTSUPPORT/SCREEN.H"

namespace {

class IntScanRun : public ::testing::Test {
 protected:
  std::string Root, Drives;
  void SetUp() override {
    Root = MakeScratchDir("intscan");
    Drives = MakeScratchDir("drives");
    mkdir((Root + "/intlist").c_str(), 0777);
  }
  std::string Karvo() const {
    std::string Upper = Root + "/";
    for (char &C : Upper)
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    return Upper;
  }
  TRunResult Run(TRunOptions Options = {}) {
    if (Options.Env.count("KARVOPATH") == 0) Options.Env["KARVOPATH"] = Root;
    Options.Env["KARVO_DRIVES"] = Drives;
    Options.Env["LANG"] = "C";
    return RunProgram(INTSCAN_PATH, Options);
  }
  std::string Index() { return ReadFile(Root + "/intlist/INTERRUP.IDX"); }
};

const char *const TwoEntries =
    "Title of the list\r\n"
    "--------D-214C------------\r\n"
    "INT 21 - DOS 2+ - EXIT\r\n"
    "body\r\n"
    "--------!---NOTE----------\r\n"
    "note\r\n"
    "--------D-2F12--CX0003----\r\n"
    "INT 2F U - a title long enough to be cut on the console row of eighty columns\r\n";

TEST_F(IntScanRun, BuildsTheIndexAndShowsItsWork) {
  WriteFile(Root + "/intlist/interrup.lst", TwoEntries);
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const std::string K = Karvo();
  std::string App = INTSCAN_PATH;
  App = App.substr(0, App.rfind('/') + 1);
  for (char &C : App)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  std::string Row2 = "INT 2F - AH=  12 ; CX=0003  - a title long enough to be cut on the console row of eighty columns";
  EXPECT_EQ(R.Out,
            "Linux version. Limited to 640x480 16 colors graphics\n\n"
            "Paths to system areas : KarvoPath      = " + K + "\n"
            "                        AppPath        = " + App + "\n"
            "\n\nBuilding the Intlist Index...\n\n"
            "IntList File  : " + K + "INTLIST/INTERRUPT.LST\n"
            "IntList Index : " + K + "INTLIST/INTERRUPT.IDX\n\n"
            "INT 21 - AH=  4C            - DOS 2+ - EXIT\n" + Row2.substr(0, 79) + "\n"
            "Index build successfully. 2 entries found\n\n");
  EXPECT_EQ(R.Err,
            "K\xF9" "A\xF9" "R\xF9" "V\xF9" "O  V2.00\xE1" + std::string(22, ' ') +
                "Copyright (c) 2026 KARVO Project Authors\n\n\n");
  // The index was created under its 8.3 name beside the list.
  std::string I = Index();
  ASSERT_EQ(I.size(), 4 + 2 * 105u);
  EXPECT_EQ(I.substr(0, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(I.substr(4 + 105 + 25, 8), "a title ");
  EXPECT_EQ(ReadFile(Drives + "/drive_c/DEBUG.TXT"),
            "KARVO 2.0. Debugging file\r\n-------------------------\r\n\r\n"
            "Initialisation...\r\n"
            "  BASIC...     KarvoPath      = " + K + "\r\n"
            "               AppPath        = " + App + "\r\n");
}

TEST_F(IntScanRun, AnEmptyListGivesAnEmptyIndex) {
  WriteFile(Root + "/intlist/INTERRUP.LST", "");
  WriteFile(Root + "/intlist/INTERRUP.IDX", std::string(1000, 'o'));
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Out.find("Index build successfully. 0 entries found\n\n"), std::string::npos);
  EXPECT_EQ(Index(), std::string(4, '\0')) << "an existing index is emptied";
}

TEST_F(IntScanRun, MissingKarvoPathIsFatal) {
  TRunOptions O;
  O.Unset.push_back("KARVOPATH");
  O.Env["KARVO_DRIVES"] = Drives;
  TRunResult R = RunProgram(INTSCAN_PATH, O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "Fatal system error\nEnvironement variable KARVOPATH missing\n\n\n");
  EXPECT_EQ(ReadFile(Drives + "/drive_c/DEBUG.TXT"),
            "KARVO 2.0. Debugging file\r\n-------------------------\r\n\r\nInitialisation...\r\n");
}

TEST_F(IntScanRun, MissingListLeavesTheIndexUntouched) {
  WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
  TRunResult R = Run();
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Out.find("IntList Index : "), std::string::npos) << "the names come first";
  EXPECT_NE(R.Err.find("Fatal system error\nImpossible to open a disk file\n\n\n"), std::string::npos);
  EXPECT_EQ(Index(), "old index");
}

// Every failed build leaves the old index as it was, and no new one.
TEST_F(IntScanRun, AFailedBuildKeepsTheOldIndex) {
  std::string Many;
  for (int I = 0; I < 2000; ++I) Many += "--------D-2101----\r\nINT 21 - entry\r\n";
  struct {
    const char *What;
    std::string List;
    const char *Blocker;  // a directory standing where a file must go
    long SizeLimit;
    const char *Message;
  } Cases[] = {
      {"the new index cannot be made", TwoEntries, "INTERRUP.$$$", -1, "Impossible to open a disk file"},
      {"the new index cannot take the old one's place", TwoEntries, "INTERRUP.IDX", -1,
       "Impossible to create a disk file"},
      {"a record fails: file size limit", Many, nullptr, 4096, "Impossible to write in a disk file"},
      {"the records wait in the buffer: file size limit", TwoEntries, nullptr, 100,
       "Impossible to seek in a disk file"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    std::string Dir = Root + "/intlist/";
    ASSERT_EQ(std::system(("rm -rf '" + Dir + "'*").c_str()), 0);
    WriteFile(Dir + "INTERRUP.LST", Case.List);
    if (Case.Blocker != nullptr) {
      ASSERT_EQ(mkdir((Dir + Case.Blocker).c_str(), 0777), 0);
      WriteFile(Dir + Case.Blocker + "/inside", "x");
    }
    std::string Old = "an old index, kept whole";
    bool HasOld = Case.Blocker == nullptr || std::string(Case.Blocker) != "INTERRUP.IDX";
    if (HasOld) WriteFile(Dir + "INTERRUP.IDX", Old);
    TRunOptions O;
    O.FileSizeLimit = Case.SizeLimit;
    TRunResult R = Run(O);
    EXPECT_EQ(R.Signal, 0);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Out.find("Index build successfully"), std::string::npos);
    EXPECT_NE(R.Err.find(std::string("Fatal system error\n") + Case.Message + "\n"), std::string::npos) << R.Err;
    if (HasOld) {
      EXPECT_EQ(Index(), Old);
    }
    if (Case.Blocker == nullptr) {
      EXPECT_FALSE(FileExists(Dir + "INTERRUP.$$$")) << "no new index is left";
    }
  }
}

// Failures that no real device brings on here, from the fault library.
TEST_F(IntScanRun, FailingCallsKeepTheOldIndex) {
  struct {
    const char *Fault;
    const char *Message;
  } Cases[] = {
      {"read:INTERRUP.LST", "Impossible to read in a disk file"},
      {"write:INTERRUP.$$$", "Impossible to seek in a disk file"},  // the records wait in the buffer
      {"fsync:INTERRUP.$$$", "Impossible to write in a disk file"},
      {"close:INTERRUP.$$$", "Impossible to close a disk file"},
      {"rename:INTERRUP.$$$", "Impossible to create a disk file"},
  };
  WriteFile(Root + "/intlist/INTERRUP.LST", TwoEntries);
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Fault);
    WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
    TRunOptions O;
    O.Env["LD_PRELOAD"] = FAULTS_LIBRARY;
    O.Env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    O.Env["KARVO_FAULT"] = Case.Fault;
    TRunResult R = Run(O);
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_NE(R.Err.find(std::string("Fatal system error\n") + Case.Message + "\n"), std::string::npos) << R.Err;
    EXPECT_EQ(Index(), "old index");
    EXPECT_FALSE(FileExists(Root + "/intlist/INTERRUP.$$$"));
  }
  // The same library with a fault that hits nothing: the build goes through.
  TRunOptions O;
  O.Env["LD_PRELOAD"] = FAULTS_LIBRARY;
  O.Env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  O.Env["KARVO_FAULT"] = "rename:NOTHING";
  EXPECT_EQ(Run(O).ExitCode, 0);
  EXPECT_EQ(Index().size(), 4 + 2 * 105u);
}

// A run killed while it scans: its standard output is read slowly, so it
// waits in a write at a known place of the list when it is killed.
TEST_F(IntScanRun, AKilledRunKeepsTheOldIndex) {
  std::string Big;
  for (int I = 0; I < 40000; ++I) Big += "--------D-21" + std::to_string(10 + I % 80) + "----\r\nINT 21 - entry\r\nbody\r\n";
  WriteFile(Root + "/intlist/INTERRUP.LST", Big);
  WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
  for (std::size_t Seen : {std::size_t{1}, std::size_t{200000}, std::size_t{1200000}}) {
    SCOPED_TRACE(Seen);
    TRunOptions O;
    O.Env["KARVOPATH"] = Root;
    O.Env["KARVO_DRIVES"] = Drives;
    O.Env["LANG"] = "C";
    int OutFd = -1;
    int Pid = StartProgram(INTSCAN_PATH, O, OutFd);
    std::size_t Got = 0;
    char Buf[4096];
    while (Got < Seen) {
      ssize_t N = read(OutFd, Buf, sizeof Buf);
      if (N <= 0) break;
      Got += static_cast<std::size_t>(N);
    }
    ASSERT_GE(Got, Seen) << "the run ended before it was killed";
    kill(Pid, SIGKILL);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    close(OutFd);
    EXPECT_TRUE(WIFSIGNALED(Status));
    EXPECT_EQ(Index(), "old index");
  }
  // The next run replaces what the killed ones left.
  ASSERT_EQ(Run().ExitCode, 0);
  EXPECT_EQ(Index().size(), 4 + 40000 * 105u);
  EXPECT_FALSE(FileExists(Root + "/intlist/INTERRUP.$$$"));
}

TEST_F(IntScanRun, AReadErrorIsNotTheEndOfTheList) {
  ASSERT_EQ(symlink("/proc/self/mem", (Root + "/intlist/INTERRUP.LST").c_str()), 0);
  WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
  TRunResult R = Run();
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Out.find("Index build successfully"), std::string::npos);
  EXPECT_NE(R.Err.find("Fatal system error\nImpossible to read in a disk file\n"), std::string::npos) << R.Err;
  EXPECT_EQ(Index(), "old index");
  EXPECT_FALSE(FileExists(Root + "/intlist/INTERRUP.$$$"));
}

TEST_F(IntScanRun, AReaderThatGoesAwayCostsTheOutputOnly) {
  WriteFile(Root + "/intlist/INTERRUP.LST", ReadFile(SAMPLE_LIST));
  WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
  for (bool Console : {false, true}) {
    TRunOptions O;
    O.StdoutNoReader = true;  // intscan | head -c1
    O.StderrNoReader = Console;
    TRunResult R = Run(O);
    EXPECT_EQ(R.Signal, 0);
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(Index().size(), 4 + 8 * 105u) << "the new index is in place";
  }
}

TEST_F(IntScanRun, ACompleteBuildReplacesTheIndexAndLeavesNothingElse) {
  WriteFile(Root + "/intlist/INTERRUP.LST", TwoEntries);
  WriteFile(Root + "/intlist/interrup.idx", "old index, in lower case");
  WriteFile(Root + "/intlist/INTERRUP.$$$", "what a killed run left");
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0);
  EXPECT_EQ(ReadFile(Root + "/intlist/interrup.idx").size(), 4 + 2 * 105u) << "found in any case, replaced";
  EXPECT_FALSE(FileExists(Root + "/intlist/INTERRUP.$$$"));
  EXPECT_FALSE(FileExists(Root + "/intlist/INTERRUP.IDX"));
}

TEST_F(IntScanRun, NamesThatDoNotFitAreRefused) {
  std::string Deep = Root + "/" + std::string(180, 'd');
  TRunOptions O;
  O.Env["KARVOPATH"] = Deep;
  TRunResult R = Run(O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Out.find("IntList File"), std::string::npos);
  EXPECT_NE(R.Err.find("Fatal system error\nPath too long for the system areas\n"), std::string::npos);
}

TEST_F(IntScanRun, OnATerminalTheScreenIsDrawnWithColours) {
  WriteFile(Root + "/intlist/INTERRUP.LST", TwoEntries);
  TRunOptions O;
  O.StderrOnTerminal = O.StdoutOnTerminal = true;
  O.Env["TERM"] = "xterm";
  O.Env["LANG"] = "C.UTF-8";
  O.Env["KARVOPATH"] = Root;
  O.Env["KARVO_DRIVES"] = Drives;
  TRunResult R = RunProgram(INTSCAN_PATH, O);
  ASSERT_EQ(R.ExitCode, 0);
  const std::string Banner =
      "\x1b[2J\x1b[H\x1b[0;97;44m\x1b[1;1H\x1b[K"
      "K\u2219A\u2219R\u2219V\u2219O  V2.00\u00DF"
      "\x1b[1;40HCopyright (c) 2026 KARVO Project Authors\x1b[0m\x1b[4;1H"
      "Linux version. Limited to 640x480 16 colors graphics\n\n";
  EXPECT_EQ(R.Err.substr(0, Banner.size()), Banner);
  // Each entry overwrites the row; the final message takes its place.
  EXPECT_NE(R.Err.find("\x1b[KINT 21 - AH=  4C            - DOS 2+ - EXIT\r\x1b[KINT 2F"), std::string::npos);
  EXPECT_NE(R.Err.find("\r\x1b[KIndex build successfully. 2 entries found\n\n"), std::string::npos);
}

// Whatever goes where, the terminal shows one row that each entry
// overwrites, then the final message alone on its row.
TEST_F(IntScanRun, TheProgressRowReadsRightOnEveryTerminal) {
  std::string Many;
  for (int I = 0; I < 300; ++I)
    Many += "--------D-21" + std::to_string(10 + I % 80) + "----\r\nINT 21 - " +
            std::string(static_cast<std::size_t>(70 - I % 60), 'x') + "\r\n";
  Many += "--------D-2101----\r\nINT 21 - short\r\n";
  WriteFile(Root + "/intlist/INTERRUP.LST", Many);
  struct {
    bool ErrToo;  // the console on the same terminal
    const char *Term;
  } Cases[] = {{true, "xterm"}, {true, "dumb"}, {false, "xterm"}, {false, "dumb"}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(std::string(Case.ErrToo ? "both" : "standard output") + " on " + Case.Term);
    TRunOptions O;
    O.StdoutOnTerminal = true;
    O.StderrOnTerminal = Case.ErrToo;
    O.Env["TERM"] = Case.Term;
    TRunResult R = Run(O);
    ASSERT_EQ(R.ExitCode, 0);
    std::vector<std::string> Screen = ScreenOf(Case.ErrToo ? R.Err : R.Out);
    std::size_t Final = Screen.size();
    for (std::size_t I = 0; I < Screen.size(); ++I) {
      EXPECT_EQ(Screen[I].find("INT 21 -"), std::string::npos) << "a row left over: " << Screen[I];
      if (Screen[I].find("Index build") != std::string::npos) Final = I;
    }
    ASSERT_LT(Final, Screen.size());
    EXPECT_EQ(Screen[Final], "Index build successfully. 301 entries found");
  }
}

// Into a file or a pipe, the progress rows are lines: one line per entry,
// each row whole on its own, the final message on a line of its own.
TEST_F(IntScanRun, IntoAFileOrAPipeEachRowIsALine) {
  const int Entries = 250;
  std::string List;
  for (int I = 0; I < Entries; ++I)
    List += "--------D-21" + std::to_string(10 + I % 80) + "----\r\nINT 21 - entry " + std::to_string(I) + "\r\n";
  WriteFile(Root + "/intlist/INTERRUP.LST", List);
  for (bool ToFile : {true, false}) {
    SCOPED_TRACE(ToFile ? "a file" : "a pipe");
    TRunOptions O;
    std::string Log = Root + "/log";
    if (ToFile) O.StdoutFile = Log;
    TRunResult R = Run(O);
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    std::string Out = ToFile ? ReadFile(Log) : R.Out;
    EXPECT_EQ(Out.find('\r'), std::string::npos) << "no row is drawn over another";
    std::vector<std::string> Lines;
    for (std::size_t At = 0, End; (End = Out.find('\n', At)) != std::string::npos; At = End + 1)
      Lines.push_back(Out.substr(At, End - At));
    // The header, then a line per entry, in order, then the final message
    // and an empty line.
    std::size_t First = 0;
    while (First < Lines.size() && Lines[First].compare(0, 9, "INT 21 - ") != 0) ++First;
    ASSERT_EQ(Lines.size(), First + Entries + 2) << Out;
    for (int I = 0; I < Entries; ++I) {
      const std::string &Line = Lines[First + static_cast<std::size_t>(I)];
      EXPECT_EQ(Line.compare(0, 9, "INT 21 - "), 0) << Line;
      EXPECT_EQ(Line.substr(Line.rfind(" - ")), " - entry " + std::to_string(I)) << Line;
    }
    EXPECT_EQ(Lines[First + Entries], "Index build successfully. 250 entries found");
    EXPECT_EQ(Lines[First + Entries + 1], "");
  }
}

TEST_F(IntScanRun, InAUtf8LocaleTextsAreUtf8Everywhere) {
  WriteFile(Root + "/intlist/INTERRUP.LST", "--------D-2101----\r\nINT 21 - \x9B\xE1 money\r\n");
  const std::string Banner = "K\u2219A\u2219R\u2219V\u2219O  V2.00\u00DF";
  const std::string Cp437Banner = "K\xF9" "A\xF9" "R\xF9" "V\xF9" "O  V2.00\xE1";
  for (const char *Lang : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(Lang);
    TRunOptions O;
    O.Env["LANG"] = Lang;  // on pipes
    TRunResult R = RunProgram(INTSCAN_PATH, [&] {
      O.Env["KARVOPATH"] = Root;
      O.Env["KARVO_DRIVES"] = Drives;
      return O;
    }());
    ASSERT_EQ(R.ExitCode, 0);
    bool Utf8 = std::string(Lang) != "C";
    // The notice stands in column 40, counted in characters.
    EXPECT_EQ(R.Err, (Utf8 ? Banner : Cp437Banner) + std::string(22, ' ') +
                         "Copyright (c) 2026 KARVO Project Authors\n\n\n");
    EXPECT_NE(R.Out.find(Utf8 ? " - \u00A2\u00DF money\n" : " - \x9B\xE1 money\n"), std::string::npos);
  }
  // The stored files keep their code page 437 bytes.
  EXPECT_EQ(Index().substr(4 + 25, 8), "\x9B\xE1 money");
}

TEST_F(IntScanRun, OnATerminalTheFatalScreenIsRed) {
  TRunOptions O;
  O.StderrOnTerminal = true;
  O.Env["TERM"] = "xterm";
  O.Unset.push_back("KARVOPATH");
  O.Env["KARVO_DRIVES"] = Drives;
  TRunResult R = RunProgram(INTSCAN_PATH, O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Err,
            "\x1b[0;91;41m\x1b[KFatal system error\r\n\x1b[KEnvironement variable KARVOPATH missing\r\n"
            "\x1b[0m\r\n\r\n");
}

TEST_F(IntScanRun, TheSampleListBuilds) {
  WriteFile(Root + "/intlist/INTERRUP.LST", ReadFile(SAMPLE_LIST));
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Out.find("Index build successfully. 8 entries found"), std::string::npos);
  EXPECT_EQ(Index().size(), 4 + 8 * 105u);
}

// The real interrupt list, when this checkout has it beside it.
TEST_F(IntScanRun, RealListWhenPresent) {
  std::string List = ReadFile(REAL_LIST);
  if (List.empty()) GTEST_SKIP() << "the real interrupt list is not here";
  WriteFile(Root + "/intlist/INTERRUP.LST", List);
  TRunResult R = Run();
  ASSERT_EQ(R.ExitCode, 0);
  std::string First = Index();
  ASSERT_EQ(Run().ExitCode, 0);
  EXPECT_EQ(Index(), First) << "the same bytes on every run";

  // Entries found independently: separator lines not marked '!' that do not
  // stand where a title line is expected.
  std::int32_t Expected = 0;
  bool TitleNext = false;
  std::size_t Start = 0;
  while (Start < List.size()) {
    std::size_t End = List.find('\n', Start);
    if (End == std::string::npos) End = List.size();
    bool Separator = List.compare(Start, 8, "--------") == 0;
    if (TitleNext) TitleNext = false;
    else if (Separator && List[Start + 8] != '!') {
      ++Expected;
      TitleNext = true;
    }
    Start = End + 1;
  }
  std::int32_t Count = 0;
  for (int I = 0; I < 4; ++I) Count |= static_cast<std::int32_t>(static_cast<unsigned char>(First[I])) << (8 * I);
  EXPECT_EQ(Count, Expected);
  EXPECT_EQ(Count, 8753);
  ASSERT_EQ(First.size(), 4 + 105u * static_cast<std::size_t>(Count));
  for (std::int32_t N = 0; N < Count; ++N) {
    const unsigned char *B = reinterpret_cast<const unsigned char *>(First.data()) + 4 + 105 * N;
    std::size_t Position = B[0] | B[1] << 8 | B[2] << 16 | static_cast<std::size_t>(B[3]) << 24;
    ASSERT_GE(Position, 2u);
    ASSERT_EQ(List.substr(Position - 2, 2), "\r\n") << N;
    std::size_t TitleStart = List.rfind('\n', Position - 2 - 1) + 1;
    std::size_t SeparatorStart = List.rfind('\n', TitleStart - 2) + 1;
    ASSERT_EQ(List.compare(SeparatorStart, 8, "--------"), 0) << N;
  }
}

// A closed standard output (intscan >&-) or any other closed standard
// descriptor is not taken by the lock file or the log: the rows go nowhere.
TEST_F(IntScanRun, ClosedStandardDescriptorsAreNotTakenByFiles) {
  // Rows enough to be written out while the lock is held.
  std::string Many;
  for (int I = 0; I < 3000; ++I) Many += "--------D-2101----\r\nINT 21 - entry\r\n";
  WriteFile(Root + "/intlist/INTERRUP.LST", Many);
  const std::string Log =
      "KARVO 2.0. Debugging file\r\n-------------------------\r\n\r\nInitialisation...\r\n";
  for (const char *Closed : {">&-", "<&- >&- 2>&-", "2>&-", "<&- >&-"}) {
    SCOPED_TRACE(Closed);
    RemoveFile(Root + "/intlist/INTERRUP.IDX");
    std::string Command = "KARVOPATH='" + Root + "' KARVO_DRIVES='" + Drives + "' LANG=C '" + INTSCAN_PATH + "' " +
                          Closed + (std::string(Closed).find("2>") == std::string::npos ? " 2>/dev/null" : "");
    int Status = std::system(Command.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_EQ(ReadFile(Root + "/intlist/INTERRUP.LCK").size(), 0u) << "the lock file holds nothing";
    EXPECT_EQ(Index().size(), 4 + 3000 * 105u);
    EXPECT_EQ(ReadFile(Drives + "/drive_c/DEBUG.TXT").substr(0, Log.size()), Log);
    EXPECT_EQ(ReadFile(Drives + "/drive_c/DEBUG.TXT").find("Building"), std::string::npos);
  }
}

// A list that is no regular file never ends or never answers: it is refused,
// naming the list, before the lock is taken.
TEST_F(IntScanRun, AListThatIsNoRegularFileIsRefusedBeforeTheLock) {
  const std::string Dir = Root + "/intlist/", List = Dir + "INTERRUP.LST";
  MakeDir(Root + "/folder");
  ASSERT_EQ(mkfifo((Root + "/fifo").c_str(), 0600), 0);
  struct {
    const char *What;
    std::string Target;  // the list is a link to it; empty: a folder, or a FIFO
    bool Fifo;
  } Cases[] = {
      {"a folder", "", false},          {"a FIFO", "", true},
      {"a link to /dev/zero", "/dev/zero", false}, {"a link to /dev/urandom", "/dev/urandom", false},
      {"a link to a folder", Root + "/folder", false}, {"a link to a FIFO", Root + "/fifo", false},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    ASSERT_EQ(std::system(("rm -rf '" + Dir + "'*").c_str()), 0);
    if (!Case.Target.empty()) ASSERT_EQ(symlink(Case.Target.c_str(), List.c_str()), 0);
    else if (Case.Fifo) ASSERT_EQ(mkfifo(List.c_str(), 0600), 0);
    else ASSERT_TRUE(MakeDir(List));
    WriteFile(Dir + "INTERRUP.IDX", "old index");
    TRunResult R = Run();
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_NE(R.Out.find("IntList File  : " + Karvo() + "INTLIST/INTERRUPT.LST\n"), std::string::npos)
        << "the list is named";
    EXPECT_NE(R.Err.find("Fatal system error\nThe interrupt list is not a regular file\n"), std::string::npos) << R.Err;
    EXPECT_EQ(Index(), "old index");
    EXPECT_FALSE(FileExists(Dir + "INTERRUP.LCK")) << "refused before the lock";
    EXPECT_FALSE(FileExists(Dir + "INTERRUP.$$$"));
  }
}

// A file of two names is a link: the log that is another file's second name
// is not written, the lock file that is one is refused.
TEST_F(IntScanRun, HardLinksAreLinks) {
  WriteFile(Root + "/intlist/INTERRUP.LST", TwoEntries);
  WriteFile(Root + "/victim", "precious");
  ASSERT_TRUE(MakeDir(Drives + "/drive_c"));
  ASSERT_EQ(link((Root + "/victim").c_str(), (Drives + "/drive_c/DEBUG.TXT").c_str()), 0);
  TRunResult R = Run();
  EXPECT_EQ(R.ExitCode, 0) << "the run goes on without a log";
  EXPECT_EQ(ReadFile(Root + "/victim"), "precious");
  EXPECT_EQ(Index().size(), 4 + 2 * 105u);

  WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
  ASSERT_TRUE(RemoveFile(Root + "/intlist/INTERRUP.LCK"));
  ASSERT_EQ(link((Root + "/victim").c_str(), (Root + "/intlist/INTERRUP.LCK").c_str()), 0);
  R = Run();
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("Fatal system error\nImpossible to open a disk file\n"), std::string::npos) << R.Err;
  EXPECT_EQ(ReadFile(Root + "/victim"), "precious");
  EXPECT_EQ(Index(), "old index");
  EXPECT_FALSE(FileExists(Root + "/intlist/INTERRUP.$$$"));
}

// A run whose standard output is read slowly, so that the list can be
// changed while it is scanned: it waits in a write of its rows.
class IntScanChanged : public IntScanRun {
 protected:
  int Pid = -1, OutFd = -1;
  std::string Out;
  static std::string Version(int N) {
    std::string List;
    for (int I = 0; I < N; ++I) List += "a line added at the start\r\n";
    for (int I = 0; I < 40000; ++I)
      List += "--------D-21" + std::to_string(10 + I % 80) + "----\r\nINT 21 - entry " + std::to_string(I) + "\r\nbody\r\n";
    return List;
  }
  void Start() {
    TRunOptions O;
    O.Env["KARVOPATH"] = Root;
    O.Env["KARVO_DRIVES"] = Drives;
    O.Env["LANG"] = "C";
    Pid = StartProgram(INTSCAN_PATH, O, OutFd);
  }
  // Reads until Count more bytes came after the Nth "reading it again" (or
  // the end).
  void ReadOn(int Nth, std::size_t Count) {
    char Buf[65536];
    for (;;) {
      std::size_t From = 0;
      for (int I = 0; I < Nth && From != std::string::npos; ++I) {
        From = Out.find("reading it again", From);
        if (From != std::string::npos) ++From;
      }
      if (From != std::string::npos && Out.size() >= From + Count) return;
      ssize_t N = read(OutFd, Buf, sizeof Buf);
      if (N <= 0) return;
      Out.append(Buf, static_cast<std::size_t>(N));
    }
  }
  int Finish() {
    ReadOn(1000, 0);
    close(OutFd);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  void Change(const std::string &List, bool ByRename) {
    const std::string Name = Root + "/intlist/INTERRUP.LST";
    if (!ByRename) {
      // In place, in one write over the old bytes (each version is longer
      // than the one before): a build never finds the list empty or half
      // written, states of the file that a build may well index.
      int Fd = open(Name.c_str(), O_WRONLY);
      ASSERT_GE(Fd, 0);
      ASSERT_EQ(write(Fd, List.data(), List.size()), static_cast<ssize_t>(List.size()));
      close(Fd);
      return;
    }
    WriteFile(Name + ".new", List);
    ASSERT_EQ(rename((Name + ".new").c_str(), Name.c_str()), 0);
  }
};

// The list changed while it was read: the build starts again from the new
// list, and the index in place is the index of that list alone.
TEST_F(IntScanChanged, AListChangedDuringTheScanIsReadAgain) {
  for (bool ByRename : {false, true}) {
    SCOPED_TRACE(ByRename ? "replaced by a rename" : "rewritten in place");
    Out.clear();
    WriteFile(Root + "/intlist/INTERRUP.LST", Version(0));
    WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
    Start();
    ReadOn(0, 200000);
    Change(Version(7), ByRename);
    EXPECT_EQ(Finish(), 0);
    EXPECT_NE(Out.find("The interrupt list changed while it was read: reading it again...\n"), std::string::npos);
    EXPECT_NE(Out.find("Index build successfully. 40000 entries found"), std::string::npos);
    std::string Built = Index();
    ASSERT_EQ(Run().ExitCode, 0);
    EXPECT_EQ(Built, Index()) << "the index of the new list, as a build of it alone gives it";
  }
}

// A list that changes during every read is given up: the old index stays.
TEST_F(IntScanChanged, AListThatKeepsChangingIsGivenUp) {
  WriteFile(Root + "/intlist/INTERRUP.LST", Version(0));
  WriteFile(Root + "/intlist/INTERRUP.IDX", "old index");
  Start();
  for (int Nth = 0; Nth < 3; ++Nth) {
    ReadOn(Nth, 200000);
    Change(Version(Nth + 1), false);
  }
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(Out.find("Index build successfully"), std::string::npos);
  EXPECT_NE(Out.find("reading it again"), Out.rfind("reading it again")) << "read three times";
  EXPECT_EQ(Index(), "old index");
  EXPECT_FALSE(FileExists(Root + "/intlist/INTERRUP.$$$"));
  TRunResult R = Run();
  EXPECT_EQ(R.ExitCode, 0) << "a list that stays still builds";
}

}  // namespace
