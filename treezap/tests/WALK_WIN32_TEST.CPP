// Whole runs of treezap as a Windows program, on real trees with the file
// system's own attributes.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/RUN.H"
#include "TESTSUPPORT/WIN32/HOST.H"

namespace {

std::wstring Wide(const std::string &Path) { return Widen(!Path.empty() && Path[0] == '/' ? "Z:" + Path : Path); }

// Under Wine, hidden and system are Wine's own, read-only comes from the
// file mode and every file has the archive bit.

class TreeZapWin : public ::testing::Test {
 protected:
  std::string Root;
  std::vector<std::string> HostMade;  // folders that hold what the host made
  void SetUp() override { Root = MakeScratchDir("tree"); }
  // What the host made (links, long paths) is removed by the host too: Wine
  // would follow a link, or lose its way in a long path.
  void TearDown() override {
    for (const std::string &Folder : HostMade) RunOnHost("rm -rf '" + HostPath(Folder) + "'");
  }
  int OnHost(const std::string &Command, const std::vector<std::string> &Folders) {
    HostMade.insert(HostMade.end(), Folders.begin(), Folders.end());
    return RunOnHost(Command);
  }
  std::string P(const std::string &Rel) { return Root + "/" + Rel; }
  void Dir(const std::string &Rel) { ASSERT_TRUE(MakeDir(P(Rel))) << Rel; }
  void File(const std::string &Rel) { WriteFile(P(Rel), "data"); }
  void Attr(const std::string &Rel, DWORD Attributes) {
    ASSERT_TRUE(SetFileAttributesW(Wide(P(Rel)).c_str(), Attributes)) << Rel;
  }
  bool Exists(const std::string &Rel) { return FileExists(P(Rel)); }
  TRunResult Zap(const std::vector<std::string> &Args) {
    TRunOptions O;
    O.Args = Args;
    O.Cwd = Root;
    return RunProgram(TREEZAP_PATH, O);
  }
};

TEST_F(TreeZapWin, SubDirectoriesFirstAndNoDirectoryRemoved) {
  File("A.BAK");
  Dir("SUB1");
  File("SUB1/X.BAK");
  File("SUB1/KEEP.TXT");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, ".\\SUB1\\X.BAK\n.\\A.BAK\n");
  EXPECT_FALSE(Exists("A.BAK") || Exists("SUB1/X.BAK"));
  EXPECT_TRUE(Exists("SUB1/KEEP.TXT") && Exists("SUB1"));
}

TEST_F(TreeZapWin, TheFileSystemsAttributesDecide) {
  File("RO.BAK");
  Attr("RO.BAK", FILE_ATTRIBUTE_READONLY);
  File("HIDDEN.BAK");
  Attr("HIDDEN.BAK", FILE_ATTRIBUTE_HIDDEN);
  File("SYSTEM.BAK");
  Attr("SYSTEM.BAK", FILE_ATTRIBUTE_SYSTEM);
  File("PLAIN.BAK");
  TRunResult R = Zap({"*.bak"});
  EXPECT_EQ(R.ExitCode, 0);
  for (const char *Shown : {".\\RO.BAK - kept: read-only\n", ".\\HIDDEN.BAK\n", ".\\SYSTEM.BAK\n", ".\\PLAIN.BAK\n"})
    EXPECT_NE(R.Err.find(Shown), std::string::npos) << Shown;
  EXPECT_TRUE(Exists("RO.BAK")) << "read-only is shown and kept";
  EXPECT_FALSE(Exists("HIDDEN.BAK"));
  EXPECT_FALSE(Exists("SYSTEM.BAK"));
  EXPECT_FALSE(Exists("PLAIN.BAK"));
  Attr("RO.BAK", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(TreeZapWin, AFileWithoutAnyBitStays) {
  if (UnderWine()) GTEST_SKIP() << "Wine reports the archive bit on every file";
  File("NOARCH.BAK");
  Attr("NOARCH.BAK", FILE_ATTRIBUTE_NORMAL);
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.Err, "");
  EXPECT_TRUE(Exists("NOARCH.BAK"));
}

TEST_F(TreeZapWin, LinksInsideTheTreeAreNeverEntered) {
  Dir("SUB");
  File("SUB/ONCE.BAK");
  // Wine 8 answers yes and makes nothing: the case runs where links are made.
  if (!CreateSymbolicLinkW(Wide(P("SUBLINK")).c_str(), L"SUB", SYMBOLIC_LINK_FLAG_DIRECTORY) || !Exists("SUBLINK"))
    GTEST_SKIP() << "no symbolic link can be made here";
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, ".\\SUB\\ONCE.BAK\n") << "the link is not entered";
  EXPECT_TRUE(Exists("SUBLINK"));
}

TEST_F(TreeZapWin, NamesMatchInAnyCase) {
  File("upper.BAK");
  File("LOWER.bak");
  TRunResult R = Zap({"*.bAk"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists("upper.BAK") || Exists("LOWER.bak"));
}

TEST_F(TreeZapWin, UsageAndRefusedFilters) {
  TRunResult R = Zap({});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err.compare(0, 58, "TREEZAP Filtre - Copyright (c) 2026 KARVO Project Authors\n"), 0) << R.Err;
  File("A.BAK");
  for (const char *Bad : {"C:*.BAK", "sub\\*.BAK"}) {
    TRunResult Refused = Zap({Bad});
    EXPECT_EQ(Refused.ExitCode, 1) << Bad;
  }
  EXPECT_TRUE(Exists("A.BAK"));
}

TEST_F(TreeZapWin, HelpAndVersionWordsWalkNothing) {
  File("A.BAK");
  for (const char *Help : {"--help", "-h", "/?"}) {
    TRunResult R = Zap({Help, "*.BAK"});
    EXPECT_EQ(R.ExitCode, 0) << Help;
    EXPECT_EQ(R.Out.compare(0, 15, "TREEZAP Filtre "), 0) << Help << ": " << R.Out;
  }
  TRunResult V = Zap({"--version"});
  EXPECT_EQ(V.ExitCode, 0);
  EXPECT_EQ(V.Out.compare(0, 16, "treezap (KARVO) "), 0) << V.Out;
  EXPECT_TRUE(Exists("A.BAK"));
}

// The filter comes from the UTF-16 command line, converted as the names
// are, whatever the console's code page: a character outside the ANSI code
// page matches, and '?' is one character.
TEST_F(TreeZapWin, AFilterBeyondTheAnsiCodePageMatches) {
  File("\xE9\x9C\x80\xE8\xA6\x81.txt");  // 需要
  File("other.txt");
  File("\xC3\xA9.BAK");  // é
  File("ab.BAK");
  TRunResult R = Zap({"\xE9\x9C\x80*.txt"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists("\xE9\x9C\x80\xE8\xA6\x81.txt"));
  EXPECT_TRUE(Exists("other.txt")) << "the filter's character was lost: " << R.Err;
  R = Zap({"?.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists("\xC3\xA9.BAK")) << "'?' is one character, not one byte";
  EXPECT_TRUE(Exists("ab.BAK"));
}

// A link to a file that matches: its target is never touched, inside the
// tree or outside. Windows removes the link itself; Wine opens the target
// even when asked for the link, and then the link is shown and kept.
TEST_F(TreeZapWin, AMatchingLinkToAFileNeverTouchesItsTarget) {
  std::string Outside = MakeScratchDir("outside");
  WriteFile(Outside + "/notes.txt", "outside");
  File("keep.txt");
  File("plain.BAK");
  bool Made;
  if (UnderWine()) {
    Made = OnHost("cd '" + HostPath(Root) + "' && ln -s '" + HostPath(Outside) + "/notes.txt' a.BAK && ln -s keep.txt b.BAK",
                  {Root}) == 0;
  } else {
    const DWORD Unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    Made = CreateSymbolicLinkW(Wide(P("a.BAK")).c_str(), Wide(Outside + "/notes.txt").c_str(), Unprivileged) &&
           CreateSymbolicLinkW(Wide(P("b.BAK")).c_str(), L"keep.txt", Unprivileged);
  }
  if (!Made) GTEST_SKIP() << "no symbolic link can be made here";
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(ReadFile(Outside + "/notes.txt"), "outside") << "the target outside the tree stays";
  EXPECT_EQ(ReadFile(P("keep.txt")), "data") << "the target inside the tree stays";
  EXPECT_FALSE(Exists("plain.BAK"));
  if (UnderWine()) {
    EXPECT_EQ(RunOnHost("cd '" + HostPath(Root) + "' && test -L a.BAK && test -L b.BAK"), 0) << "the links stay";
  } else {
    WIN32_FIND_DATAW Data;
    HANDLE Find = FindFirstFileW(Wide(P("?.BAK")).c_str(), &Data);
    EXPECT_EQ(Find, INVALID_HANDLE_VALUE) << "the links are removed themselves";
    if (Find != INVALID_HANDLE_VALUE) FindClose(Find);
  }
}

// Under Wine a Linux folder can hold names that Windows cannot (with a
// backslash, a wildcard, a device's name): they are shown and kept, and a
// backslash in a name never leads into a sub-directory.
TEST_F(TreeZapWin, NamesWindowsCannotHoldAreShownAndKept) {
  if (!UnderWine()) GTEST_SKIP() << "a Wine case";
  Dir("a");
  File("a/b.BAK");  // does not match a*.BAK
  const std::string Names[] = {"a\\b.BAK", "a*c.BAK", "a?.BAK", "a<.BAK", "a|.BAK", "AUX.BAK"};
  std::string Make = "cd '" + HostPath(Root) + "'", Check = Make;
  for (const std::string &Name : Names) {
    Make += " && echo data > '" + Name + "'";
    Check += " && test -f '" + Name + "'";
  }
  ASSERT_EQ(OnHost(Make, {Root}), 0);
  File("abc.BAK");
  TRunResult R = Zap({"a*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_TRUE(Exists("a/b.BAK")) << "nothing in the sub-directory a is reached";
  EXPECT_FALSE(Exists("abc.BAK"));
  for (const std::string &Name : Names)
    EXPECT_NE(R.Err.find(".\\" + Name + " - kept: "), std::string::npos) << Name << " is shown kept\n" << R.Err;
  EXPECT_EQ(RunOnHost(Check), 0) << "each stays";
}

// A kept path says why on its line; a directory never looks deleted.
TEST_F(TreeZapWin, EveryKeptPathSaysWhy) {
  File("RO.BAK");
  Attr("RO.BAK", FILE_ATTRIBUTE_READONLY);
  Dir("OLD.BAK");
  Attr("OLD.BAK", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  File("GO.BAK");
  TRunResult R = Zap({"*.BAK"});
  Attr("RO.BAK", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Err.find(".\\RO.BAK - kept: read-only\n"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find(".\\OLD.BAK - kept: directory\n"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find(".\\GO.BAK\n"), std::string::npos) << R.Err;
  EXPECT_FALSE(Exists("GO.BAK"));
  EXPECT_TRUE(Exists("RO.BAK") && Exists("OLD.BAK"));
}

TEST_F(TreeZapWin, DryRunVerboseAndOptions) {
  Dir("SUB");
  WriteFile(P("A.BAK"), "12345");
  WriteFile(P("SUB/B.BAK"), std::string(2000, 'x'));
  File("RO.BAK");
  Attr("RO.BAK", FILE_ATTRIBUTE_READONLY);
  TRunResult R = Zap({"--dry-run", "*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  const std::string Summary = "2 files would be deleted (2.0 KiB), 1 kept\n";
  EXPECT_TRUE(R.Err.size() > Summary.size() && R.Err.substr(R.Err.size() - Summary.size()) == Summary) << R.Err;
  EXPECT_NE(R.Err.find(".\\RO.BAK - kept: read-only\n"), std::string::npos) << R.Err;
  EXPECT_TRUE(Exists("A.BAK") && Exists("SUB/B.BAK"));
  for (const char *Late : {"-n", "--yes"}) {
    TRunResult L = Zap({"*.BAK", Late});
    EXPECT_EQ(L.ExitCode, 1) << Late;
    EXPECT_EQ(L.Err, std::string("treezap: options come before the filter: ") + Late + " (treezap --help)\n");
  }
  TRunResult U = Zap({"-q", "*.BAK"});
  EXPECT_EQ(U.ExitCode, 1);
  EXPECT_TRUE(Exists("A.BAK") && Exists("SUB/B.BAK"));
  TRunResult V = Zap({"-v", "--", "*.BAK"});
  EXPECT_EQ(V.ExitCode, 0);
  const std::string Done = "2 files deleted (2.0 KiB), 1 kept\n";
  EXPECT_TRUE(V.Err.size() > Done.size() && V.Err.substr(V.Err.size() - Done.size()) == Done) << V.Err;
  EXPECT_FALSE(Exists("A.BAK") || Exists("SUB/B.BAK"));
  Attr("RO.BAK", FILE_ATTRIBUTE_NORMAL);
}

// A drive's root and the home folder: without a console to ask, nothing is
// deleted there unless --yes.
TEST_F(TreeZapWin, GuardedPlacesAreRefusedWithoutAConsole) {
  File("A.BAK");
  std::string Home = Root;
  if (!Home.empty() && Home[0] == '/') Home = "Z:" + Home;
  for (char &C : Home)
    if (C == '/') C = '\\';
  TRunOptions O;
  O.Args = {"*.BAK"};
  O.Cwd = Root;
  O.Env["USERPROFILE"] = Home;
  TRunResult R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find(" is the home folder: nothing is deleted below it"), std::string::npos) << R.Err;
  EXPECT_TRUE(Exists("A.BAK"));
  O.Args = {"--yes", "*.BAK"};
  R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists("A.BAK"));
  TRunOptions AtRoot;
  AtRoot.Args = {"treezap-guard-nothing-matches.qqq"};
  AtRoot.Cwd = "C:\\";
  TRunResult G = RunProgram(TREEZAP_PATH, AtRoot);
  EXPECT_EQ(G.ExitCode, 1);
  EXPECT_NE(G.Err.find("C:\\ is the root of a file system"), std::string::npos) << G.Err;
}

// The stop message ends its line with the same bytes as on Linux, though
// standard output is in text mode. Read from a file the host's shell made,
// byte for byte.
TEST_F(TreeZapWin, TheDepthErrorEndsItsLineAsOnLinux) {
  if (!UnderWine()) GTEST_SKIP() << "the bytes are read through the host's shell";
  std::string Rel;
  for (int I = 1; I <= 27; ++I) {
    Rel += (I > 1 ? "/" : "") + std::string("d") + std::to_string(I);
    Dir(Rel);
  }
  std::string Out = MakeScratchDir("out") + "/out.txt";
  int Code = RunOnHost("cd '" + HostPath(Root) + "' && '" KARVO_WINE "' '" + HostPath(TREEZAP_PATH) + "' '*.BAK' > '" +
                       HostPath(Out) + "' 2> /dev/null < /dev/null");
  EXPECT_EQ(Code, 202);
  EXPECT_EQ(ReadFile(Out), "Runtime error 202 at 0000:0000.\r\n");
}

// Into a pipe, a name goes in the console's code page as the texts do (here
// code page 437), never as bytes of another encoding.
TEST_F(TreeZapWin, NamesIntoAPipeTakeTheConsolesCodePage) {
  for (const char *Name : {"\xC3\x89.BAK", "\xE9\x9C\x80.BAK"}) {  // É: 0x90 in code page 437; 需: not in it
    HANDLE H = CreateFileW(Wide(P(Name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(H, INVALID_HANDLE_VALUE) << Name;
    CloseHandle(H);
  }
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Err.find(".\\\x90.BAK\n"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find(".\\?.BAK\n"), std::string::npos) << R.Err;
  EXPECT_EQ(R.Err.find('\xC3'), std::string::npos) << R.Err;
}

// Wine in a locale that is not UTF-8 gives the host's names and the command
// line without their characters beyond ASCII ("À.bak" arrives as "C"):
// another file could answer to them, so nothing is deleted.
TEST_F(TreeZapWin, WineInALocaleThatLosesNamesDeletesNothing) {
  if (!UnderWine()) GTEST_SKIP() << "a Wine case";
  std::string Host = HostPath(Root);
  ASSERT_EQ(OnHost("cd '" + Host + "' && echo data > '\xC3\x80.bak' && echo data > '\xC3\x89.bak' && echo data > C", {Root}), 0);
  std::string Err = Root + "/err.txt";
  int Code = RunOnHost("cd '" + Host + "' && LANG=C LC_ALL=C '" KARVO_WINE "' '" + HostPath(TREEZAP_PATH) +
                       "' '\xC3\x80.bak' 2> '" + HostPath(Err) + "' > /dev/null < /dev/null");
  EXPECT_EQ(Code, 1) << ReadFile(Err);
  EXPECT_NE(ReadFile(Err).find("not UTF-8"), std::string::npos) << ReadFile(Err);
  EXPECT_EQ(RunOnHost("cd '" + Host + "' && test -f C && test -f '\xC3\x80.bak' && test -f '\xC3\x89.bak'"), 0)
      << "every file stays";
}

// treezap with its standard error on a full pipe: it waits in the write of
// its first path until the pipe is read.
class TreeZapWinBlocked : public TreeZapWin {
 protected:
  PROCESS_INFORMATION Info{};
  HANDLE Read = nullptr;
  std::size_t Filled = 0;
  bool Start(const std::string &Filtre) {
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE Write;
    if (!CreatePipe(&Read, &Write, &Inherit, 4096)) return false;
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    DWORD Mode = PIPE_NOWAIT;
    if (!SetNamedPipeHandleState(Write, &Mode, nullptr, nullptr)) return false;
    std::string Chunk(256, '#');
    DWORD Done = 0;
    while (WriteFile(Write, Chunk.data(), static_cast<DWORD>(Chunk.size()), &Done, nullptr) && Done > 0) Filled += Done;
    Mode = PIPE_WAIT;
    SetNamedPipeHandleState(Write, &Mode, nullptr, nullptr);
    HANDLE Null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit,
                              OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW Si{};
    Si.cb = sizeof Si;
    Si.dwFlags = STARTF_USESTDHANDLES;
    Si.hStdInput = Null;
    Si.hStdOutput = Null;
    Si.hStdError = Write;
    std::wstring Program = Wide(TREEZAP_PATH);
    std::wstring Line = L"treezap " + Widen(Filtre);
    std::wstring Cwd = Wide(Root);
    BOOL Started = CreateProcessW(Program.c_str(), &Line[0], nullptr, nullptr, TRUE, 0, nullptr, Cwd.c_str(), &Si, &Info);
    CloseHandle(Write);
    CloseHandle(Null);
    if (!Started || Filled == 0) return false;
    // Blocked: its path waits in the pipe behind what fills it.
    for (int Wait = 0; Wait < 60000; Wait += 10) {
      DWORD Avail = 0;
      if (!PeekNamedPipe(Read, nullptr, 0, nullptr, &Avail, nullptr)) return false;
      if (Avail > Filled) return true;
      if (WaitForSingleObject(Info.hProcess, 10) == WAIT_OBJECT_0) return false;
    }
    return false;
  }
  TRunResult Finish() {
    TRunResult R;
    char Buf[4096];
    DWORD N;
    std::string All;
    while (ReadFile(Read, Buf, sizeof Buf, &N, nullptr) && N > 0) All.append(Buf, N);
    WaitForSingleObject(Info.hProcess, INFINITE);
    DWORD Code = 0;
    GetExitCodeProcess(Info.hProcess, &Code);
    R.ExitCode = static_cast<int>(Code);
    R.Err = All.substr(Filled);
    CloseHandle(Info.hProcess);
    CloseHandle(Info.hThread);
    CloseHandle(Read);
    return R;
  }
};

// While treezap shows the path of a file in D, D is moved away and a link
// to a folder outside the tree put in its place (as a Linux process can do
// under Wine although the walk holds D open). The files outside stay.
TEST_F(TreeZapWinBlocked, ADirectorySwappedForALinkDuringTheWalkIsNotFollowed) {
  if (!UnderWine()) GTEST_SKIP() << "Windows does not let a held directory be moved";
  std::string Outside = MakeScratchDir("outside");
  for (const char *Name : {"X.BAK", "Y.BAK", "Z.BAK"}) WriteFile(Outside + "/" + Name, "outside");
  Dir("D");
  for (const char *Name : {"X.BAK", "Y.BAK", "Z.BAK"}) File(std::string("D/") + Name);
  ASSERT_TRUE(Start("*.BAK")) << "treezap never waited on its console";
  int Swapped = OnHost("cd '" + HostPath(Root) + "' && mv D D.moved && ln -s '" + HostPath(Outside) + "' D", {Root});
  TRunResult R = Finish();
  ASSERT_EQ(Swapped, 0);
  EXPECT_EQ(R.ExitCode, 0);
  for (const char *Name : {"X.BAK", "Y.BAK", "Z.BAK"})
    EXPECT_EQ(ReadFile(Outside + "/" + Name), "outside") << Name << " outside the tree stays";
  EXPECT_NE(R.Err.find(".\\D\\"), std::string::npos) << R.Err;
}

// Wine cannot start a program in a folder whose path is longer than 260
// characters: it starts it in the Windows directory. treezap stops there
// with a message, and walks neither.
TEST_F(TreeZapWin, ACurrentDirectoryLongerThan260CharactersUnderWine) {
  if (!UnderWine()) GTEST_SKIP() << "a Wine case";
  std::string Long = Root;
  while (Long.size() < 300) Long += "/" + std::string(40, 'd');
  std::string HostLong = HostPath(Long);
  ASSERT_EQ(OnHost("mkdir -p '" + HostLong + "' && echo data > '" + HostLong + "/A.BAK'", {Root}), 0);
  std::string Err = Root + "/err.txt";
  int Code = RunOnHost("cd '" + HostLong + "' && '" KARVO_WINE "' '" + HostPath(TREEZAP_PATH) + "' '*.BAK' 2> '" +
                       HostPath(Err) + "' > /dev/null");
  EXPECT_EQ(Code, 1);
  EXPECT_NE(ReadFile(Err).find("Windows directory"), std::string::npos) << ReadFile(Err);
  EXPECT_EQ(RunOnHost("test -f '" + HostLong + "/A.BAK'"), 0);
}

}  // namespace
