// Whole runs of treezap on real trees.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <linux/fs.h>
#include <poll.h>
#include <cstdint>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "TESTSUPPORT/RUN.H"

namespace {

const char USAGE[] =
    "TREEZAP Filtre - Copyright (c) 2026 KARVO Project Authors\n"
    "   Efface recursivement tous les fichiers qui v\x82rifient le\n"
    "   Filtre. Attention ! Irr\x82versible\n"
    "\n"
    "   Options, avant le Filtre :\n"
    "   -n, --dry-run   montre ce qui serait effac\x82, n'efface rien\n"
    "   -v, --verbose   termine par le compte des fichiers effac\x82s\n"
    "   --yes           efface sans question \x85 la racine d'un disque,\n"
    "                   d'un montage ou dans le dossier personnel\n"
    "   --              fin des options\n"
    "   -h, --help      ce texte ; --version : la version\n"
    "\n";

class TreeZap : public ::testing::Test {
 public:
  std::string Root;
  void SetUp() override { Root = MakeScratchDir("tree"); }
  std::string P(const std::string &Rel) { return Root + "/" + Rel; }
  void Dir(const std::string &Rel) { ASSERT_EQ(mkdir(P(Rel).c_str(), 0777), 0) << Rel; }
  void File(const std::string &Rel) { WriteFile(P(Rel), "data"); }
  void Attr(const std::string &Rel, const char *Value) {
    ASSERT_EQ(setxattr(P(Rel).c_str(), "user.DOSATTRIB", Value, std::strlen(Value), 0), 0);
  }
  bool Exists(const std::string &Rel) { return FileExists(P(Rel)); }
  TRunResult Zap(const std::vector<std::string> &Args, const std::string &Cwd = "") {
    TRunOptions O;
    O.Args = Args;
    O.Cwd = Cwd.empty() ? Root : Cwd;
    O.Env["LANG"] = "C";
    return RunProgram(TREEZAP_PATH, O);
  }
  // The entries of a folder in the order the system gives them.
  std::vector<std::string> Order(const std::string &Rel) {
    std::vector<std::string> Names;
    DIR *D = opendir(P(Rel).c_str());
    while (dirent *E = readdir(D))
      if (std::strcmp(E->d_name, ".") && std::strcmp(E->d_name, "..")) Names.push_back(E->d_name);
    closedir(D);
    return Names;
  }
};

TEST_F(TreeZap, WithoutArgumentTheUsageIsShown) {
  File("A.BAK");
  for (std::vector<std::string> Args : {std::vector<std::string>{}, {"   "}, {"", "\t"}}) {
    TRunResult R = Zap(Args);
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Err, USAGE);
    EXPECT_EQ(R.Out, "");
  }
  EXPECT_TRUE(Exists("A.BAK"));
}

// The first word --help, -h or /? asks for the usage text, --version for
// the version: neither walks the tree, even where a file of that name lies.
TEST_F(TreeZap, HelpAndVersionWordsWalkNothing) {
  for (const char *Name : {"--help", "-h", "--version", "A.BAK"}) File(Name);
  for (const char *Help : {"--help", "-h", "/?"}) {
    TRunResult R = Zap({Help, "*.BAK"});
    EXPECT_EQ(R.ExitCode, 0) << Help;
    EXPECT_EQ(R.Out, USAGE) << Help;  // the answer to --help, on standard output
    EXPECT_EQ(R.Err, "") << Help;
  }
  TRunResult V = Zap({"--version"});
  EXPECT_EQ(V.ExitCode, 0);
  EXPECT_EQ(V.Out.compare(0, 16, "treezap (KARVO) "), 0) << V.Out;
  EXPECT_TRUE(V.Out.size() > 17 && V.Out.back() == '\n' && V.Out.find('\n') == V.Out.size() - 1) << V.Out;
  EXPECT_EQ(V.Err, "");
  for (const char *Name : {"--help", "-h", "--version", "A.BAK"}) EXPECT_TRUE(Exists(Name)) << Name;
  // An unknown option is refused, and "--" ends the options: the next word
  // is the filter, whatever it looks like.
  TRunResult U = Zap({"-H"});
  EXPECT_EQ(U.ExitCode, 1);
  EXPECT_EQ(U.Err, "treezap: unknown option -H (treezap --help)\n");
  EXPECT_TRUE(Exists("-h"));
  TRunResult F = Zap({"--", "-H"});
  EXPECT_EQ(F.ExitCode, 0);
  EXPECT_EQ(F.Err, "./-h\n") << "matched without regard to case";
  EXPECT_FALSE(Exists("-h"));
}

TEST_F(TreeZap, UsageOnAUtf8Terminal) {
  TRunOptions O;
  O.StderrOnTerminal = true;
  O.Env["TERM"] = "xterm";
  O.Env["LANG"] = "fr_FR.UTF-8";
  O.Cwd = Root;
  TRunResult R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Err.find("   Efface recursivement tous les fichiers qui v\u00E9rifient le\r\n"), std::string::npos);
  EXPECT_NE(R.Err.find("   Filtre. Attention ! Irr\u00E9versible\r\n\r\n"), std::string::npos);
}

TEST_F(TreeZap, SubDirectoriesFirstInDirectoryOrder) {
  File("A.BAK");
  Dir("SUB1");
  Dir("SUB2");
  File("SUB1/X.BAK");
  File("SUB2/Y.BAK");
  File("SUB2/KEEP.TXT");
  std::string Expected;
  for (const std::string &Name : Order(""))
    if (Name == "SUB1") Expected += "./SUB1/X.BAK\n";
    else if (Name == "SUB2") Expected += "./SUB2/Y.BAK\n";
  Expected += "./A.BAK\n";
  TRunResult R = Zap({"*.BAK", "ignored.*"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, Expected);
  EXPECT_FALSE(Exists("A.BAK"));
  EXPECT_FALSE(Exists("SUB1/X.BAK"));
  EXPECT_FALSE(Exists("SUB2/Y.BAK"));
  EXPECT_TRUE(Exists("SUB2/KEEP.TXT"));
  EXPECT_TRUE(Exists("SUB1") && Exists("SUB2")) << "directories are never removed";
}

TEST_F(TreeZap, FilesOfADirectoryComeInItsOrder) {
  for (const char *Name : {"a.bak", "b.bak", "c.bak", "d.bak", "e.bak"}) File(Name);
  std::string Expected;
  for (const std::string &Name : Order("")) Expected += "./" + Name + "\n";
  TRunResult R = Zap({"*.bak"});
  EXPECT_EQ(R.Err, Expected);
}

TEST_F(TreeZap, NothingMatches) {
  File("A.TXT");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "");
  EXPECT_TRUE(Exists("A.TXT"));
}

TEST_F(TreeZap, AttributesDecide) {
  File("NOARCH.BAK");
  Attr("NOARCH.BAK", "0x0");
  File("ARCH.BAK");
  Attr("ARCH.BAK", "0x20");
  File("RO.BAK");
  chmod(P("RO.BAK").c_str(), 0444);
  File("SAMBARO.BAK");
  Attr("SAMBARO.BAK", "0x21");
  File("SAMBALONG.BAK");  // Samba's own form: text, NUL, binary block
  std::string Long = std::string("0x21\0", 5) + std::string(200, '\x5A');
  ASSERT_EQ(setxattr(P("SAMBALONG.BAK").c_str(), "user.DOSATTRIB", Long.data(), Long.size(), 0), 0);
  File("LATER.BAK");
  ASSERT_EQ(mkfifo(P("PIPE.BAK").c_str(), 0666), 0);
  TRunResult R = Zap({"*.bak"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err.find("NOARCH"), std::string::npos) << "no bit of 0x2F: neither shown nor deleted";
  EXPECT_TRUE(Exists("NOARCH.BAK"));
  for (const char *Shown : {"./ARCH.BAK\n", "./RO.BAK - kept: read-only\n", "./SAMBARO.BAK - kept: read-only\n",
                            "./SAMBALONG.BAK - kept: read-only\n", "./LATER.BAK\n", "./PIPE.BAK\n"})
    EXPECT_NE(R.Err.find(Shown), std::string::npos) << Shown;
  EXPECT_FALSE(Exists("ARCH.BAK"));
  EXPECT_TRUE(Exists("RO.BAK")) << "read-only is shown and kept";
  EXPECT_TRUE(Exists("SAMBARO.BAK"));
  EXPECT_TRUE(Exists("SAMBALONG.BAK")) << "a long Samba value is read whole";
  EXPECT_FALSE(Exists("LATER.BAK")) << "the walk goes on";
  EXPECT_FALSE(Exists("PIPE.BAK")) << "a system entry is deleted";
}

// A Samba value decides alone: one that says volume label, or one that is
// there but cannot be read as "0x" and hex digits, keeps a writable file,
// which is shown.
TEST_F(TreeZap, SambaValuesThatCannotBeReadOrSayLabelKeepTheFile) {
  struct {
    const char *Name, *Value, *Why;
  } Cases[] = {
      {"LABEL.BAK", "0x8", "volume label"},
      {"SPACES.BAK", "  0x21", "attributes unreadable"},
      {"NOPREFIX.BAK", "21", "attributes unreadable"},
      {"EMPTY.BAK", "", "attributes unreadable"},
      {"PREFIX.BAK", "0x", "attributes unreadable"},
      {"LETTERS.BAK", "zz21", "attributes unreadable"},
  };
  for (const auto &Case : Cases) {
    File(Case.Name);
    Attr(Case.Name, Case.Value);
  }
  File("PLAIN.BAK");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  for (const auto &Case : Cases) {
    EXPECT_NE(R.Err.find(std::string("./") + Case.Name + " - kept: " + Case.Why + "\n"), std::string::npos)
        << Case.Name << " is shown with its reason\n" << R.Err;
    EXPECT_TRUE(Exists(Case.Name)) << Case.Name << " stays";
  }
  EXPECT_FALSE(Exists("PLAIN.BAK"));
}

// user.DOSATTRIB as Samba and the kernel's SMB server write it: the NDR
// encoding of xattr_DosAttrib, a NUL-terminated hex text, then (aligned to
// 2) the version twice (the field and the union's own copy), then (aligned
// to 4) the version's info.
std::string Ndr(const std::string &Hex, std::uint16_t Version, const std::vector<std::uint32_t> &Words,
                std::size_t Tail, std::uint16_t Level = 0) {
  std::string V = Hex + std::string(1, '\0');
  if (V.size() % 2) V.push_back('\0');
  auto Put16 = [&](std::uint16_t X) { V.push_back(static_cast<char>(X & 0xFF)), V.push_back(static_cast<char>(X >> 8)); };
  Put16(Version);
  Put16(Level ? Level : Version);
  while (V.size() % 4) V.push_back('\0');
  for (std::uint32_t W : Words)
    for (int I = 0; I < 4; ++I) V.push_back(static_cast<char>((W >> (8 * I)) & 0xFF));
  return V + std::string(Tail, '\x11');
}

TEST_F(TreeZap, SambaEncodingsOfEveryVersion) {
  // Version 5 as a real share has it: attribute 0x420 (archive and a bit
  // above the DOS byte), valid_flags 0x11 (attribute, creation time).
  const std::string Real5("\x00\x00\x05\x00\x05\x00\x00\x00\x11\x00\x00\x00\x20\x04\x00\x00"
                          "\x80\x3e\xd5\xde\xb1\x9d\xd8\x01",
                          24);
  ASSERT_EQ(Ndr("", 5, {0x11, 0x420}, 8).substr(0, 16), Real5.substr(0, 16)) << "the layout of the tests' encodings";
  enum TFate { DELETED, KEPT, UNSEEN };
  struct {
    const char *Name;
    std::string Value;
    TFate Fate;
    const char *Why;
  } Cases[] = {
      {"V5REAL.BAK", Real5, DELETED, ""},
      {"V5RO.BAK", Ndr("", 5, {0x11, 0x21}, 8), KEPT, "read-only"},
      {"V5NONE.BAK", Ndr("", 5, {0x11, 0x80}, 8), UNSEEN, ""},
      {"V5NOWORD.BAK", Ndr("", 5, {0x10, 0x20}, 8), KEPT, "attributes unreadable"},
      {"V4.BAK", Ndr("", 4, {0x41, 0x20}, 16), DELETED, ""},
      {"V4RO.BAK", Ndr("", 4, {0x41, 0x01}, 16), KEPT, "read-only"},
      {"V3.BAK", Ndr("", 3, {0x11, 0x22, 0}, 32), DELETED, ""},
      {"V3TEXT.BAK", Ndr("0x20", 3, {0x11, 0x21, 0}, 32), DELETED, ""},  // the text decides
      {"V3TEXTRO.BAK", Ndr("0x21", 3, {0x11, 0x20, 0}, 32), KEPT, "read-only"},
      {"V3NONE.BAK", Ndr("", 3, {0x11, 0x0, 0}, 32), UNSEEN, ""},
      {"V2.BAK", Ndr("", 2, {0x0, 0x20, 0}, 40), DELETED, ""},
      {"V2RO.BAK", Ndr("", 2, {0x20, 0x01, 0}, 40), KEPT, "read-only"},  // the flags word comes first
      {"V1.BAK", Ndr("", 1, {0x02, 0}, 32), DELETED, ""},
      {"V1LABEL.BAK", Ndr("", 1, {0x08, 0}, 32), KEPT, "volume label"},
      {"V1NONE.BAK", Ndr("", 1, {0x00, 0}, 32), UNSEEN, ""},
      {"V6.BAK", Ndr("", 6, {0x1, 0x20}, 8), KEPT, "attributes unreadable"},
      {"LEVEL.BAK", Ndr("", 5, {0x1, 0x20}, 8, 4), KEPT, "attributes unreadable"},
      {"SHORT.BAK", Ndr("", 5, {0x1}, 0), KEPT, "attributes unreadable"},
      {"HEADER.BAK", std::string("\0\0\5\0", 4), KEPT, "attributes unreadable"},
  };
  for (const auto &Case : Cases) {
    File(Case.Name);
    ASSERT_EQ(setxattr(P(Case.Name).c_str(), "user.DOSATTRIB", Case.Value.data(), Case.Value.size(), 0), 0);
  }
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  for (const auto &Case : Cases) {
    std::string Shown = std::string("./") + Case.Name;
    if (Case.Fate == KEPT) Shown += std::string(" - kept: ") + Case.Why;
    Shown += "\n";
    EXPECT_EQ(R.Err.find(Shown) != std::string::npos, Case.Fate != UNSEEN) << Case.Name << "\n" << R.Err;
    if (Case.Fate == UNSEEN) {
      EXPECT_EQ(R.Err.find(Case.Name), std::string::npos) << Case.Name;
    }
    EXPECT_EQ(Exists(Case.Name), Case.Fate != DELETED) << Case.Name;
  }
}

// Every line says what became of its path: a deleted file's path alone, a
// kept one with the reason; a directory never looks deleted.
TEST_F(TreeZap, EveryKeptPathSaysWhy) {
  Dir(".git");
  File("GONE.BAK");
  File("RO.BAK");
  chmod(P("RO.BAK").c_str(), 0444);
  File("FIXED.BAK");
  bool Immutable = std::system(("chattr +i '" + P("FIXED.BAK") + "' 2>/dev/null").c_str()) == 0;
  TRunResult R = Zap({"*.*"});
  if (Immutable && std::system(("chattr -i '" + P("FIXED.BAK") + "'").c_str()) != 0) ADD_FAILURE() << "chattr -i";
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Err.find("./.git - kept: directory\n"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("./RO.BAK - kept: read-only\n"), std::string::npos) << R.Err;
  EXPECT_NE(R.Err.find("./GONE.BAK\n"), std::string::npos) << R.Err;
  EXPECT_FALSE(Exists("GONE.BAK"));
  EXPECT_TRUE(Exists(".git") && Exists("RO.BAK"));
  if (Immutable) {
    EXPECT_NE(R.Err.find("./FIXED.BAK - kept: not permitted\n"), std::string::npos) << R.Err;
    EXPECT_TRUE(Exists("FIXED.BAK"));
  }
}

// On a terminal a name that could drive it is shown quoted, as ls does;
// into a pipe the bytes stay exact (NamesAreShownByteForByte).
TEST_F(TreeZap, NamesThatCouldDriveATerminalAreQuotedThere) {
  struct {
    std::string Name, Lang, Shown;
  } Cases[] = {
      {"A\x1b[2JB.BAK", "C.UTF-8", "'./A'$'\\033''[2JB.BAK'"},
      {"C\rD.BAK", "C.UTF-8", "'./C'$'\\r''D.BAK'"},
      {"E\bF.BAK", "C.UTF-8", "'./E'$'\\b''F.BAK'"},
      {"\xff" "G.BAK", "C.UTF-8", "'./'$'\\377''G.BAK'"},
      {"\xc2\x9b" "H.BAK", "C.UTF-8", "'./'$'\\302\\233''H.BAK'"},  // U+009B, the C1 CSI
      {"\xc3\xa9I.BAK", "C", "'./'$'\\303\\251''I.BAK'"},         // not a character in C
      {"\xc3\xa9J.BAK", "C.UTF-8", "./\xc3\xa9J.BAK"},              // a character: as it is
      {"it's.BAK", "C.UTF-8", "./it's.BAK"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Shown);
    File(Case.Name);
    TRunOptions O;
    O.Args = {"*.BAK"};
    O.Cwd = Root;
    O.StderrOnTerminal = true;
    O.Env["TERM"] = "xterm";
    O.Env["LANG"] = Case.Lang;
    TRunResult R = RunProgram(TREEZAP_PATH, O);
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_NE(R.Err.find(Case.Shown + "\r\n"), std::string::npos) << R.Err;
    if (Case.Shown[0] == '\'') {
      EXPECT_EQ(R.Err.find(Case.Name), std::string::npos) << "never raw";
    }
    EXPECT_FALSE(Exists(Case.Name));
  }
}

// -n shows what would go and deletes nothing; the summary ends it, and a
// real run with -v.
TEST_F(TreeZap, DryRunAndVerbose) {
  Dir("SUB");
  WriteFile(P("A.BAK"), "12345");
  WriteFile(P("SUB/B.BAK"), std::string(2000, 'x'));
  File("RO.BAK");
  chmod(P("RO.BAK").c_str(), 0444);
  File("KEEP.TXT");
  for (std::vector<std::string> Args : {std::vector<std::string>{"-n", "*.BAK"}, {"--dry-run", "*.BAK"}}) {
    TRunResult R = Zap(Args);
    EXPECT_EQ(R.ExitCode, 0) << Args[0];
    const std::string Summary = "2 files would be deleted (2.0 KiB), 1 kept\n";
    EXPECT_EQ(R.Err.compare(0, 12, "./SUB/B.BAK\n"), 0) << R.Err;
    ASSERT_GE(R.Err.size(), Summary.size());
    EXPECT_EQ(R.Err.substr(R.Err.size() - Summary.size()), Summary) << R.Err;
    EXPECT_EQ(R.Err.size(), Summary.size() + std::string("./SUB/B.BAK\n./A.BAK\n./RO.BAK - kept: read-only\n").size())
        << "nothing else shown: " << R.Err;
    EXPECT_NE(R.Err.find("./A.BAK\n"), std::string::npos);
    EXPECT_NE(R.Err.find("./RO.BAK - kept: read-only\n"), std::string::npos);
    EXPECT_TRUE(Exists("A.BAK") && Exists("SUB/B.BAK") && Exists("RO.BAK")) << "nothing deleted";
  }
  TRunResult V = Zap({"-v", "*.BAK"});
  EXPECT_EQ(V.ExitCode, 0);
  const std::string Done = "2 files deleted (2.0 KiB), 1 kept\n";
  ASSERT_GE(V.Err.size(), Done.size());
  EXPECT_EQ(V.Err.substr(V.Err.size() - Done.size()), Done) << V.Err;
  EXPECT_FALSE(Exists("A.BAK") || Exists("SUB/B.BAK"));
  EXPECT_TRUE(Exists("RO.BAK") && Exists("KEEP.TXT"));
  TRunResult Plain = Zap({"*.TXT"});
  EXPECT_EQ(Plain.Err, "./KEEP.TXT\n") << "no summary without -v";
  File("ONE.BAK");
  TRunResult One = Zap({"-nv", "ONE.BAK"});
  EXPECT_EQ(One.Err, "./ONE.BAK\n1 file would be deleted (4 bytes), 0 kept\n");
}

// Options come before the filter: one after it is refused rather than
// ignored, so that a preview asked for too late deletes nothing.
TEST_F(TreeZap, OptionsAfterTheFilterAreRefused) {
  File("A.BAK");
  for (const char *Late : {"-n", "--dry-run", "-v", "--yes"}) {
    TRunResult R = Zap({"*.BAK", Late});
    EXPECT_EQ(R.ExitCode, 1) << Late;
    EXPECT_EQ(R.Err, std::string("treezap: options come before the filter: ") + Late + " (treezap --help)\n");
    EXPECT_TRUE(Exists("A.BAK")) << Late;
  }
  TRunResult Quoted = Zap({"--", "*.BAK", "-n"});
  EXPECT_EQ(Quoted.ExitCode, 0) << "after --, the rest is ignored as it always was";
  EXPECT_FALSE(Exists("A.BAK"));
}

// The home folder, a file system's root, a mount's root: without a
// terminal to ask, nothing is deleted there unless --yes.
TEST_F(TreeZap, GuardedPlacesAreRefusedWithoutATerminal) {
  File("A.BAK");
  TRunOptions O;
  O.Args = {"*.BAK"};
  O.Cwd = Root;
  O.Env["LANG"] = "C";
  O.Env["HOME"] = Root;
  TRunResult R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Err, "treezap: " + Root + " is the home folder: nothing is deleted below it without a terminal to ask (or --yes)\n");
  EXPECT_TRUE(Exists("A.BAK"));
  O.Args = {"-n", "*.BAK"};
  R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 0) << "a preview deletes nothing: no question";
  EXPECT_TRUE(Exists("A.BAK"));
  O.Args = {"--yes", "*.BAK"};
  R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists("A.BAK"));
  for (const char *Place : {"/", "/proc"}) {
    TRunOptions At;
    At.Args = {"treezap-guard-nothing-matches.qqq"};
    At.Cwd = Place;
    At.Env["LANG"] = "C";
    TRunResult G = RunProgram(TREEZAP_PATH, At);
    EXPECT_EQ(G.ExitCode, 1) << Place;
    EXPECT_NE(G.Err.find(std::string(" is the root of ")), std::string::npos) << Place << ": " << G.Err;
  }
}

// On a terminal the question is asked once; only a yes goes on.
TEST_F(TreeZap, AtAGuardedPlaceTheTerminalIsAsked) {
  for (const char *Answer : {"n\n", "\n", "y\n"}) {
    File("A.BAK");
    int Master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(Master, 0);
    ASSERT_EQ(grantpt(Master), 0);
    ASSERT_EQ(unlockpt(Master), 0);
    std::string Slave = ptsname(Master);
    pid_t Pid = fork();
    if (Pid == 0) {
      setsid();
      int S = open(Slave.c_str(), O_RDWR);
      dup2(S, 0), dup2(S, 1), dup2(S, 2);
      if (chdir(Root.c_str()) != 0) _exit(120);
      setenv("HOME", Root.c_str(), 1);
      setenv("LANG", "C", 1);
      setenv("TERM", "dumb", 1);
      execl(TREEZAP_PATH, "treezap", "*.BAK", static_cast<char *>(nullptr));
      _exit(127);
    }
    std::string Seen;
    char Buf[512];
    while (Seen.find("[y/N] ") == std::string::npos) {
      pollfd P{Master, POLLIN, 0};
      if (poll(&P, 1, 20000) <= 0) break;
      ssize_t N = read(Master, Buf, sizeof Buf);
      if (N <= 0) break;
      Seen.append(Buf, static_cast<std::size_t>(N));
    }
    EXPECT_NE(Seen.find("treezap: delete matching files below " + Root + " ? [y/N] "), std::string::npos) << Seen;
    ASSERT_EQ(write(Master, Answer, std::strlen(Answer)), static_cast<ssize_t>(std::strlen(Answer)));
    for (ssize_t N; (N = read(Master, Buf, sizeof Buf)) > 0;) Seen.append(Buf, static_cast<std::size_t>(N));
    int Status = 0;
    waitpid(Pid, &Status, 0);
    close(Master);
    bool Yes = Answer[0] == 'y';
    EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, Yes ? 0 : 1) << Answer;
    EXPECT_EQ(Exists("A.BAK"), !Yes) << Answer;
    EXPECT_EQ(Seen.find("[y/N]"), Seen.rfind("[y/N]")) << "asked once";
  }
}

TEST_F(TreeZap, AnAttributeThatCannotBeReadKeepsTheFile) {
  File("A.BAK");
  File("SUB.TXT");
  TRunOptions O;
  O.Args = {"*.BAK"};
  O.Cwd = Root;
  O.Env["LANG"] = "C";
  O.DenyXattrReads = true;  // as a seccomp filter of a container does
  TRunResult R = RunProgram(TREEZAP_PATH, O);
  ASSERT_NE(R.ExitCode, 124) << "no seccomp filter here";
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "./A.BAK - kept: attributes unreadable\n") << "shown as kept";
  EXPECT_TRUE(Exists("A.BAK"));
}

TEST_F(TreeZap, HiddenAndSystemDirectoriesAreEntered) {
  Dir(".hidden");
  File(".hidden/A.BAK");
  Dir("SYS");
  Attr("SYS", "0x4");
  File("SYS/B.BAK");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_NE(R.Err.find("./.hidden/A.BAK\n"), std::string::npos);
  EXPECT_NE(R.Err.find("./SYS/B.BAK\n"), std::string::npos);
  EXPECT_FALSE(Exists(".hidden/A.BAK"));
  EXPECT_FALSE(Exists("SYS/B.BAK"));
}

TEST_F(TreeZap, MatchingDirectoriesAreEnteredAndNeverRemoved) {
  Dir("OLD.BAK");
  File("OLD.BAK/IN.BAK");
  Dir("ARCH.BAK");
  Attr("ARCH.BAK", "0x20");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Err.find("./OLD.BAK/IN.BAK\n"), std::string::npos);
  EXPECT_EQ(R.Err.find("./OLD.BAK\n"), std::string::npos) << "a plain directory carries no bit of 0x2F";
  EXPECT_NE(R.Err.find("./ARCH.BAK - kept: directory\n"), std::string::npos) << "shown, refused:\n" << R.Err;
  EXPECT_TRUE(Exists("OLD.BAK"));
  EXPECT_TRUE(Exists("ARCH.BAK"));
}

TEST_F(TreeZap, LinksAreNeverFollowed) {
  std::string Outside = MakeScratchDir("outside");
  WriteFile(Outside + "/TARGET.BAK", "keep");
  mkdir((Outside + "/dir").c_str(), 0777);
  WriteFile(Outside + "/dir/INNER.BAK", "keep");
  ASSERT_EQ(symlink((Outside + "/TARGET.BAK").c_str(), P("LINK.BAK").c_str()), 0);
  ASSERT_EQ(symlink((Outside + "/dir").c_str(), P("DIRLINK").c_str()), 0);
  ASSERT_EQ(symlink((Outside + "/dir").c_str(), P("DIRLINK.BAK").c_str()), 0);
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err.find("INNER"), std::string::npos) << "a link to a directory is not entered";
  EXPECT_FALSE(Exists("LINK.BAK"));
  EXPECT_FALSE(Exists("DIRLINK.BAK")) << "a matching link is removed itself";
  EXPECT_TRUE(Exists("DIRLINK"));
  EXPECT_EQ(ReadFile(Outside + "/TARGET.BAK"), "keep");
  EXPECT_EQ(ReadFile(Outside + "/dir/INNER.BAK"), "keep");
}

TEST_F(TreeZap, LinksInsideTheTreeAreNeitherEnteredNorFollowed) {
  Dir("SUB");
  File("SUB/ONCE.BAK");
  File("KEEP.TXT");
  ASSERT_EQ(symlink("SUB", P("SUBLINK").c_str()), 0);
  ASSERT_EQ(symlink("KEEP.TXT", P("INLINK.BAK").c_str()), 0);
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err.find("SUBLINK"), std::string::npos) << "a link to a directory is not entered";
  EXPECT_NE(R.Err.find("./SUB/ONCE.BAK\n"), std::string::npos);
  EXPECT_NE(R.Err.find("./INLINK.BAK\n"), std::string::npos);
  EXPECT_FALSE(Exists("INLINK.BAK"));
  EXPECT_EQ(ReadFile(P("KEEP.TXT")), "data") << "the link's target stays";
  EXPECT_TRUE(Exists("SUBLINK"));
}

TEST_F(TreeZap, FiltersWithADriveOrADirectoryOrTooLongAreRefused) {
  Dir("sub");
  File("sub/A.BAK");
  std::string A251(251, 'A');
  File(A251 + ".BAK");
  const char *Place = "The filter must be a file name pattern, without drive or directory.\n";
  const char *Length = "The filter must be at most 255 characters long.\n";
  struct {
    std::string Filtre;
    const char *Message;
  } Cases[] = {
      {"sub/*.BAK", Place},
      {"C:*.BAK", Place},
      {"..\\*.BAK", Place},
      {A251 + ".BAKX", Length},  // cut to 255 it would match the file above
      {std::string(256, '*') + "/x", Length},
      {std::string(255, '*') + "/x", Length},
      {std::string(200, '*') + "/x", Place},
  };
  for (const auto &Case : Cases) {
    TRunResult R = Zap({Case.Filtre});
    EXPECT_EQ(R.ExitCode, 1) << Case.Filtre;
    EXPECT_EQ(R.Err, Case.Message) << Case.Filtre;
  }
  EXPECT_TRUE(Exists("sub/A.BAK"));
  EXPECT_TRUE(Exists(A251 + ".BAK"));
  // 255 characters are still a filter.
  TRunResult R = Zap({A251 + ".BA?"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists(A251 + ".BAK"));
}

TEST_F(TreeZap, NamesAreShownByteForByte) {
  File("A\r\nB.BAK");
  File("C\rD.BAK");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_NE(R.Err.find("./A\r\nB.BAK\n"), std::string::npos);
  EXPECT_NE(R.Err.find("./C\rD.BAK\n"), std::string::npos);
  EXPECT_FALSE(Exists("A\r\nB.BAK"));
}

TEST_F(TreeZap, InAUtf8LocaleAQuestionMarkIsOneCharacter) {
  File("\xC3\xA9.BAK");       // é
  File("\xE2\x82\xAC\xC3\xA9.BAK");  // €é: two characters
  File("\xFF.BAK");            // not UTF-8: one character a byte
  for (const char *Lang : {"C", "C.UTF-8"}) {
    TRunOptions O;
    O.Args = {"?.BAK"};
    O.Cwd = Root;
    O.Env["LANG"] = Lang;
    TRunResult R = RunProgram(TREEZAP_PATH, O);
    EXPECT_EQ(R.ExitCode, 0);
    if (std::string(Lang) == "C") {
      EXPECT_EQ(R.Err, "./\xFF.BAK\n") << "in C a character is a byte";
      File("\xFF.BAK");
    } else {
      EXPECT_NE(R.Err.find("./\xC3\xA9.BAK\n"), std::string::npos);
      EXPECT_NE(R.Err.find("./\xFF.BAK\n"), std::string::npos);
      EXPECT_EQ(R.Err.find("\xE2"), std::string::npos);
    }
  }
  EXPECT_FALSE(Exists("\xC3\xA9.BAK"));
  EXPECT_TRUE(Exists("\xE2\x82\xAC\xC3\xA9.BAK"));
}

// In UTF-8 a byte of the filter that begins no valid sequence is one
// character of its own: it matches that byte alone, never the first byte of
// a longer character.
TEST_F(TreeZap, InAUtf8LocaleAStrayFilterByteMatchesOnlyItself) {
  File("\xE9\x9C\x80\xE8\xA6\x81.txt");  // 需要
  File("\xE9x.txt");                      // the stray byte itself
  TRunOptions O;
  O.Args = {"\xE9*.txt"};
  O.Cwd = Root;
  O.Env["LANG"] = "C.UTF-8";
  TRunResult R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "./\xE9x.txt\n");
  EXPECT_TRUE(Exists("\xE9\x9C\x80\xE8\xA6\x81.txt"));
  EXPECT_FALSE(Exists("\xE9x.txt"));
}

// The 255 limit counts characters as '?' does: bytes in C, UTF-8
// sequences in a UTF-8 locale.
TEST_F(TreeZap, TheLengthLimitCountsCharactersOfTheLocale) {
  // A '*' ends the part, so what follows it only makes the filter long.
  std::string E127, E254;
  for (int I = 0; I < 127; ++I) E127 += "\xC3\xA9";  // é
  E254 = E127 + E127;
  File("XYZ");
  struct {
    std::string Filtre, Lang;
    int Code;
  } Cases[] = {
      {"X*" + E254, "C.UTF-8", 1},  // 256 characters
      {"X*" + E127, "C", 1},        // 256 bytes
      {"X*" + E127, "C.UTF-8", 0},  // 129 characters
  };
  for (const auto &Case : Cases) {
    TRunOptions O;
    O.Args = {Case.Filtre};
    O.Cwd = Root;
    O.Env["LANG"] = Case.Lang;
    TRunResult R = RunProgram(TREEZAP_PATH, O);
    EXPECT_EQ(R.ExitCode, Case.Code) << Case.Filtre.size() << " bytes in " << Case.Lang;
    EXPECT_EQ(Exists("XYZ"), Case.Code != 0) << Case.Filtre.size() << " bytes in " << Case.Lang;
  }
}

// A break that comes while the walk goes through directories without any
// output ends it there: "^C" alone, and nothing further is shown or
// deleted. The break is sent by a preloaded library when the walk opens
// the directory STOP.
TEST_F(TreeZap, ABreakBetweenEntriesIsNoticedAtOnce) {
  Dir("A");
  Dir("A/B");
  Dir("A/B/STOP");
  File("A/B/LATER.BAK");
  File("A/LATER.BAK");
  File("LATER.BAK");
  TRunOptions O;
  O.Args = {"*.BAK"};
  O.Cwd = Root;
  O.Env["LANG"] = "C";
  O.Env["LD_PRELOAD"] = BREAKAT_LIBRARY;
  O.Env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  O.Env["KARVO_BREAK_AT"] = "STOP";
  TRunResult R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 255);
  EXPECT_EQ(R.Err, "^C\n");
  for (const char *Name : {"A/B/LATER.BAK", "A/LATER.BAK", "LATER.BAK"}) EXPECT_TRUE(Exists(Name)) << Name;
  // The library breaks nothing where no directory has the name.
  O.Env["KARVO_BREAK_AT"] = "NOWHERE";
  R = RunProgram(TREEZAP_PATH, O);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_FALSE(Exists("LATER.BAK"));
}

TEST_F(TreeZap, AConsoleWithoutReaderCostsTheOutputOnly) {
  Dir("SUB");
  for (const char *Name : {"A.BAK", "B.BAK", "SUB/C.BAK", "KEEP.TXT"}) File(Name);
  for (bool Stdout : {false, true}) {
    TRunOptions O;
    O.Args = {"*.BAK"};
    O.Cwd = Root;
    O.StderrNoReader = true;
    O.StdoutNoReader = Stdout;
    TRunResult R = RunProgram(TREEZAP_PATH, O);
    EXPECT_EQ(R.Signal, 0);
    EXPECT_EQ(R.ExitCode, 0);
  }
  EXPECT_FALSE(Exists("A.BAK") || Exists("B.BAK") || Exists("SUB/C.BAK")) << "the walk completes";
  EXPECT_TRUE(Exists("KEEP.TXT"));
}

// A mount inside the tree is never entered (like find -xdev): neither a
// file system of its own nor a bind mount of a folder of the same one.
// treezap runs in a mount namespace of its own, made for the run, so that
// no mount outlives it.
class TreeZapMount : public TreeZap {
 protected:
  enum TKind { BIND, TMPFS };
  // Mounts at Root/Rel (a bind mount of Source, or a tmpfs that gets the
  // file IN.BAK), then runs treezap '*.BAK' in Root. False, with Why, when
  // this system does not let the test mount.
  bool RunMounted(TKind Kind, const std::string &Rel, const std::string &Source, TRunResult &R, std::string &Why) {
    std::string Target = P(Rel);
    int Err[2];
    if (pipe(Err) != 0) return false;
    pid_t Pid = fork();
    if (Pid == 0) {
      close(Err[0]);
      if (unshare(CLONE_NEWNS) != 0) _exit(120);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(121);
      if (Kind == BIND && mount(Source.c_str(), Target.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(122);
      if (Kind == TMPFS) {
        if (mount("none", Target.c_str(), "tmpfs", 0, nullptr) != 0) _exit(122);
        int Fd = open((Target + "/IN.BAK").c_str(), O_WRONLY | O_CREAT, 0666);
        if (Fd < 0) _exit(123);
        close(Fd);
      }
      if (chdir(Root.c_str()) != 0) _exit(123);
      dup2(Err[1], 2);
      int Null = open("/dev/null", O_WRONLY);
      dup2(Null, 1);
      setenv("LANG", "C", 1);
      execl(TREEZAP_PATH, "treezap", "*.BAK", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(Err[1]);
    char Buf[4096];
    ssize_t N;
    while ((N = read(Err[0], Buf, sizeof Buf)) > 0) R.Err.append(Buf, static_cast<std::size_t>(N));
    close(Err[0]);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    const char *Steps[] = {"no mount namespace can be made here (unshare)", "the mounts cannot be made private",
                           "the mount itself is refused", "the mounted folder cannot be written"};
    if (R.ExitCode >= 120 && R.ExitCode <= 123) {
      Why = Steps[R.ExitCode - 120];
      return false;
    }
    return true;
  }
};

TEST_F(TreeZapMount, ABindMountInsideTheTreeIsNotEntered) {
  std::string Outside = MakeScratchDir("outside");
  WriteFile(Outside + "/OUT.BAK", "keep");
  Dir("BOUND");
  Dir("SUB");
  File("SUB/A.BAK");
  TRunResult R;
  std::string Why;
  if (!RunMounted(BIND, "BOUND", Outside, R, Why)) GTEST_SKIP() << Why;
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "./SUB/A.BAK\n");
  EXPECT_EQ(ReadFile(Outside + "/OUT.BAK"), "keep") << "the mounted folder's files stay";
  EXPECT_FALSE(Exists("SUB/A.BAK"));
}

TEST_F(TreeZapMount, AnotherFileSystemInsideTheTreeIsNotEntered) {
  Dir("MNT");
  File("A.BAK");
  TRunResult R;
  std::string Why;
  if (!RunMounted(TMPFS, "MNT", "", R, Why)) GTEST_SKIP() << Why;
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "./A.BAK\n") << "nothing of the tmpfs is shown";
}

class TreeZapDepth : public TreeZap {
 protected:
  std::string Chain(int Levels) {
    std::string Rel;
    for (int I = 1; I <= Levels; ++I) {
      Rel += (I > 1 ? "/" : "") + std::string("d") + std::to_string(I);
      Dir(Rel);
    }
    return Rel;
  }
};

TEST_F(TreeZapDepth, FilesAreDeletedUpTo25LevelsBelow) {
  std::string Deep = Chain(25);
  File(Deep + "/F.BAK");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "./" + Deep + "/F.BAK\n");
  EXPECT_FALSE(Exists(Deep + "/F.BAK"));
}

TEST_F(TreeZapDepth, AFile26LevelsBelowStopsBeforeItIsShown) {
  std::string Deep = Chain(26);
  File(Deep + "/F.BAK");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 202);
  EXPECT_EQ(R.Out, "Runtime error 202 at 0000:0000.\r\n");
  EXPECT_EQ(R.Err, "");
  EXPECT_TRUE(Exists(Deep + "/F.BAK"));
}

TEST_F(TreeZapDepth, DirectoriesAreEnteredUpTo26LevelsBelow) {
  std::string Deep = Chain(26);
  File(Deep + "/F.TXT");  // not matching: no deletion at that depth
  File("d1/A.BAK");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "./d1/A.BAK\n");
}

TEST_F(TreeZapDepth, ADirectory27LevelsBelowStopsTheWalk) {
  Chain(27);
  File("A.BAK");
  TRunResult R = Zap({"*.BAK"});
  EXPECT_EQ(R.ExitCode, 202);
  EXPECT_EQ(R.Out, "Runtime error 202 at 0000:0000.\r\n");
  EXPECT_TRUE(Exists("A.BAK")) << "the start directory's files come last";
}

// The console write of the first path blocks on a full pipe; what happens
// meanwhile is up to each test.
class TreeZapBlocked : public TreeZap {
 protected:
  TBlockedChild Child;
  bool Start(int Fd = 2, bool InBackground = false) {
    TRunOptions O;
    O.Args = {"*.BAK"};
    O.Cwd = Root;
    O.Env["LANG"] = "C";
    return StartBlocked(TREEZAP_PATH, O, Fd, InBackground, Child);
  }
};

TEST_F(TreeZapBlocked, UserBreakKeepsTheFileJustShown) {
  File("A.BAK");
  ASSERT_TRUE(Start()) << "the child never blocked on its console";
  kill(Child.Pid, SIGINT);
  TRunResult R = FinishBlocked(Child);
  EXPECT_EQ(R.ExitCode, 255);
  EXPECT_EQ(R.Out, "./A.BAK - kept: break\n^C\n");
  EXPECT_TRUE(Exists("A.BAK")) << "the file whose path was just shown stays";
}

TEST_F(TreeZapBlocked, ABreakInABackgroundJobEndsIt) {
  File("A.BAK");
  ASSERT_TRUE(Start(2, true)) << "the child never blocked on its console";
  kill(Child.Pid, SIGINT);
  TRunResult R = FinishBlocked(Child);
  EXPECT_NE(R.ExitCode, 99) << "stopped by the terminal instead of ending";
  EXPECT_EQ(R.ExitCode, 255);
  EXPECT_EQ(R.Out, "./A.BAK - kept: break\n^C\n");
  EXPECT_TRUE(Exists("A.BAK"));
}

// While the path is shown, the file turns read-only: DOS tests the
// attribute when the deletion runs, and so does treezap.
TEST_F(TreeZapBlocked, AFileThatTurnsReadOnlyWhileShownStays) {
  struct {
    const char *What;
    std::function<void(TreeZap &)> Change;
    const char *Line;
  } Cases[] = {
      {"chmod", [](TreeZap &T) { chmod(T.P("A.BAK").c_str(), 0444); }, "./A.BAK - kept: read-only\n"},
      {"Samba attribute", [](TreeZap &T) { T.Attr("A.BAK", "0x21"); }, "./A.BAK - kept: read-only\n"},
      {"replaced by a read-only file",
       [](TreeZap &T) {
         unlink(T.P("A.BAK").c_str());
         WriteFile(T.P("A.BAK"), "new");
         chmod(T.P("A.BAK").c_str(), 0444);
       },
       "./A.BAK - kept: read-only\n"},
      {"replaced by a directory",
       [](TreeZap &T) {
         unlink(T.P("A.BAK").c_str());
         T.Dir("A.BAK");
       },
       "./A.BAK - kept: directory\n"},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.What);
    File("A.BAK");
    ASSERT_TRUE(Start());
    Case.Change(*this);
    TRunResult R = FinishBlocked(Child);
    EXPECT_EQ(R.ExitCode, 0);
    EXPECT_EQ(R.Out, Case.Line);
    EXPECT_TRUE(Exists("A.BAK"));
    std::string Cleanup = "chmod -R u+w '" + P("A.BAK") + "'; rm -rf '" + P("A.BAK") + "'";
    ASSERT_EQ(std::system(Cleanup.c_str()), 0);
  }
}

// While the path of a file in D is shown, D (or a directory above it) is
// moved out of the tree: the walk leaves it with a line that says so, and
// nothing there is deleted.
TEST_F(TreeZapBlocked, ADirectoryMovedOutOfTheTreeIsLeft) {
  struct {
    const char *Moved, *Files;
  } Cases[] = {{"D", "D"}, {"A", "A/B"}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Moved);
    std::string Outside = MakeScratchDir("outside");
    std::string Files = Case.Files;
    if (Files != Case.Moved) Dir(Case.Moved);
    Dir(Files);
    for (const char *Name : {"X.BAK", "Y.BAK", "Z.BAK"}) File(Files + "/" + Name);
    ASSERT_TRUE(Start());
    ASSERT_EQ(rename(P(Case.Moved).c_str(), (Outside + "/" + Case.Moved).c_str()), 0);
    TRunResult R = FinishBlocked(Child);
    EXPECT_EQ(R.ExitCode, 0);
    std::string Below = Outside + "/" + Files + "/";
    for (const char *Name : {"X.BAK", "Y.BAK", "Z.BAK"}) EXPECT_TRUE(FileExists(Below + Name)) << Name;
    EXPECT_NE(R.Out.find(" - kept: directory moved out of the tree, left\n"), std::string::npos) << R.Out;
    EXPECT_EQ(R.Out.find('\n'), R.Out.size() - 1) << "one line, then the walk left it: " << R.Out;
  }
}

// The stop message waits on a full standard output when the user breaks.
TEST_F(TreeZapBlocked, ABreakDuringTheStopMessageEndsWithACodeOfItsOwn) {
  std::string Rel;
  for (int I = 1; I <= 27; ++I) {
    Rel += (I > 1 ? "/" : "") + std::string("d") + std::to_string(I);
    Dir(Rel);
  }
  ASSERT_TRUE(Start(1)) << "the child never blocked on its standard output";
  kill(Child.Pid, SIGINT);
  TRunResult R = FinishBlocked(Child);
  EXPECT_EQ(R.Signal, 0);
  EXPECT_TRUE(R.ExitCode == 202 || R.ExitCode == 255) << R.ExitCode;
  EXPECT_EQ(R.Out, "Runtime error 202 at 0000:0000.\r\n");
}

}  // namespace
