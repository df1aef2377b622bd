// intscan among other processes and other users: runs at the same time,
// links planted where it writes, large lists, the old index's permissions,
// the folder KARVOPATH names.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TESTSUPPORT/RUN.H"

namespace {

// The program under test; KARVO_INTSCAN names another build of it (an older
// one, to see these tests fail where it falls short).
std::string Program() {
  const char *Other = std::getenv("KARVO_INTSCAN");
  return Other != nullptr && *Other != '\0' ? Other : INTSCAN_PATH;
}

// A user and a group that are not root and own nothing here.
const int USER = 12345, GROUP = 12345;
const int OTHER_USER = 65534, OTHER_GROUP = 65534;

const std::string Victim = "a file that no build may write";

std::string BigList(int Entries) {
  std::string Big;
  for (int I = 0; I < Entries; ++I)
    Big += "--------D-21" + std::to_string(10 + I % 80) + "----\r\nINT 21 - entry\r\nbody\r\n";
  return Big;
}

const char *const TwoEntries =
    "--------D-214C------------\r\n"
    "INT 21 - DOS 2+ - EXIT\r\n"
    "body\r\n"
    "--------D-2F12--CX0003----\r\n"
    "INT 2F U - a title\r\n";

// The count of an index, and whether the index is one complete build.
std::int32_t CountOf(const std::string &Index) {
  std::uint32_t Count = 0;
  for (int I = 0; I < 4 && I < static_cast<int>(Index.size()); ++I)
    Count |= static_cast<std::uint32_t>(static_cast<unsigned char>(Index[static_cast<std::size_t>(I)])) << (8 * I);
  return static_cast<std::int32_t>(Count);
}

bool Complete(const std::string &Index, std::int32_t Entries) {
  return Index.size() == 4 + 105 * static_cast<std::size_t>(Entries) && CountOf(Index) == Entries;
}

// Other users, their files and read-only mounts need root to set up.
#define NEEDS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "other users and mounts are set up by root only"

bool IsLink(const std::string &Path) {
  struct stat St;
  return lstat(Path.c_str(), &St) == 0 && S_ISLNK(St.st_mode);
}

// A run started in the background, its standard output on a pipe that is
// read only when the test says so: a run whose output is not read waits in
// a write, in the middle of its build.
struct TChild {
  int Pid = -1;
  int OutFd = -1;
  std::string Out;
  int ExitCode = -2;  // -1: ended by a signal

  // Reads until Bytes have come or Text is among them; false at the end of
  // the output (or after a minute of silence) first.
  bool ReadUntil(std::size_t Bytes, const char *Text = nullptr) {
    char Buf[65536];
    for (;;) {
      if (Text != nullptr ? Out.find(Text) != std::string::npos : Out.size() >= Bytes) return true;
      pollfd P{OutFd, POLLIN, 0};
      if (poll(&P, 1, 60000) <= 0) return false;
      ssize_t N = read(OutFd, Buf, sizeof Buf);
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) return false;
      Out.append(Buf, static_cast<std::size_t>(N));
    }
  }
  void Finish() {
    ReadUntil(static_cast<std::size_t>(-1));
    Reap();
  }
  void Kill() {
    kill(Pid, SIGKILL);
    Reap();
  }
  void Reap() {
    int Status = 0;
    waitpid(Pid, &Status, 0);
    ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    close(OutFd);
  }
};

int RemoveEntry(const char *Path, const struct stat *, int, FTW *) {
  remove(Path);
  return 0;
}

class IntScanShared : public ::testing::Test {
 protected:
  // Other users run the program here too, and the folders above the build
  // tree may be closed to them (a clone in a private folder): each test
  // works in a folder of its own below /tmp, open to all, with its own copy
  // of the program, removed at its end.
  std::string Base, Intscan;
  std::string Root, Drives, Outside;
  std::vector<std::string> Mounts;

  void SetUp() override {
    char Templ[] = "/tmp/karvo-shared-XXXXXX";
    ASSERT_NE(mkdtemp(Templ), nullptr);
    Base = Templ;
    ASSERT_EQ(chmod(Base.c_str(), 0755), 0);
    Intscan = Base + "/intscan";
    std::string Built = ReadFile(Program());
    ASSERT_FALSE(Built.empty()) << "the program under test: " << Program();
    WriteFile(Intscan, Built);
    ASSERT_EQ(chmod(Intscan.c_str(), 0755), 0);
    Root = Scratch("shared");
    Drives = Scratch("drives");
    Outside = Scratch("outside");
    mkdir((Root + "/intlist").c_str(), 0777);
  }
  void TearDown() override {
    for (const std::string &M : Mounts) umount2(M.c_str(), MNT_DETACH);
    if (Base.empty() || std::getenv("KARVO_KEEP_SCRATCH") != nullptr) return;
    // Nothing is followed out of the folder, nor into a mount left there.
    nftw(Base.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  }
  // A fresh folder that other users can find their way to.
  std::string Scratch(const std::string &Tag) const {
    std::string Templ = Base + "/" + Tag + "-XXXXXX";
    std::vector<char> Buf(Templ.begin(), Templ.end());
    Buf.push_back('\0');
    if (mkdtemp(Buf.data()) == nullptr) std::abort();
    chmod(Buf.data(), 0755);
    return Buf.data();
  }
  std::string Dir() const { return Root + "/intlist/"; }
  std::string Index() const { return ReadFile(Dir() + "INTERRUP.IDX"); }

  TRunOptions Options() const {
    TRunOptions O;
    O.Env["KARVOPATH"] = Root;
    O.Env["KARVO_DRIVES"] = Drives;
    O.Env["LANG"] = "C";
    return O;
  }
  TRunResult Run(TRunOptions O) { return RunProgram(Intscan, O); }
  TRunResult Run() { return Run(Options()); }
  TChild Start(const TRunOptions &O) const {
    TChild C;
    C.Pid = StartProgram(Intscan, O, C.OutFd);
    return C;
  }

  // A folder that is a file system of its own, read-only once Fill has put
  // its content in. False when this system lets the test mount nothing.
  template <typename TFill>
  bool ReadOnlyMount(const std::string &Path, TFill Fill) {
    if (mount("karvo", Path.c_str(), "tmpfs", 0, "mode=0777") != 0) return false;
    Mounts.push_back(Path);
    Fill();
    return mount(nullptr, Path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
};

const char WAITING[] = "Waiting for another build of this index to end...\n";

// Two builds at once: the second waits for the first, says so, and both
// succeed; whichever is killed at whatever moment, the other one's result
// stands and the index is always one complete build.
TEST_F(IntScanShared, TwoRunsAtOnceGoOneAfterTheOther) {
  const int Entries = 40000;
  WriteFile(Dir() + "INTERRUP.LST", BigList(Entries));
  WriteFile(Dir() + "INTERRUP.IDX", "old index");
  auto WholeOrOld = [&] {
    std::string I = Index();
    return I == "old index" || Complete(I, Entries);
  };
  enum TKill { NONE, FIRST, SECOND_WAITING, SECOND_BUILDING };
  struct {
    TKill Killed;
    std::size_t Seen;  // bytes of the first run's output before the second starts
  } Cases[] = {{NONE, 1},       {FIRST, 1},          {FIRST, 200000}, {FIRST, 1200000},
               {SECOND_WAITING, 200000}, {SECOND_BUILDING, 1}, {SECOND_BUILDING, 600000}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.Killed) + " at " + std::to_string(Case.Seen));
    TChild A = Start(Options());
    ASSERT_TRUE(A.ReadUntil(Case.Seen)) << "the first run ended early";
    TChild B = Start(Options());
    bool Waits = B.ReadUntil(0, WAITING);
    EXPECT_TRUE(Waits) << "the second run says that it waits: " << B.Out;
    EXPECT_TRUE(WholeOrOld());
    switch (Case.Killed) {
      case NONE:
        A.Finish();
        EXPECT_TRUE(WholeOrOld());
        B.Finish();
        EXPECT_EQ(A.ExitCode, 0);
        EXPECT_EQ(B.ExitCode, 0);
        EXPECT_NE(A.Out.find("Index build successfully. 40000 entries found"), std::string::npos);
        EXPECT_NE(B.Out.find("Index build successfully. 40000 entries found"), std::string::npos);
        break;
      case FIRST:
        A.Kill();
        EXPECT_TRUE(WholeOrOld());
        B.Finish();
        EXPECT_EQ(B.ExitCode, 0);
        break;
      case SECOND_WAITING:
        B.Kill();
        A.Finish();
        EXPECT_EQ(A.ExitCode, 0);
        break;
      case SECOND_BUILDING: {
        A.Finish();
        EXPECT_EQ(A.ExitCode, 0);
        std::string Built = Index();
        EXPECT_TRUE(Complete(Built, Entries));
        ASSERT_TRUE(B.ReadUntil(B.Out.size() + Case.Seen + 1)) << "the second run ended early";
        B.Kill();
        EXPECT_EQ(Index(), Built) << "the first run's index stays";
        break;
      }
    }
    EXPECT_TRUE(Complete(Index(), Entries)) << "one complete build is in place";
    WriteFile(Dir() + "INTERRUP.IDX", "old index");
  }
  // A run that waits builds from the list as it is when its turn comes.
  {
    TChild A = Start(Options());
    ASSERT_TRUE(A.ReadUntil(1));
    TChild B = Start(Options());
    EXPECT_TRUE(B.ReadUntil(0, WAITING));
    WriteFile(Dir() + "NEW.LST", BigList(1000));
    ASSERT_EQ(rename((Dir() + "NEW.LST").c_str(), (Dir() + "INTERRUP.LST").c_str()), 0);
    A.Finish();
    B.Finish();
    EXPECT_EQ(A.ExitCode, 0);
    EXPECT_EQ(B.ExitCode, 0);
    EXPECT_NE(B.Out.find("Index build successfully. 1000 entries found"), std::string::npos) << B.Out;
    EXPECT_TRUE(Complete(Index(), 1000));
  }
  // What the killed runs left goes with the next run.
  ASSERT_EQ(Run().ExitCode, 0);
  EXPECT_TRUE(Complete(Index(), 1000));
  EXPECT_FALSE(FileExists(Dir() + "INTERRUP.$$$"));
  EXPECT_TRUE(FileExists(Dir() + "INTERRUP.LCK")) << "the lock file stays, never renamed";
}

// A link planted as the new index, in a folder others share (sticky and
// writable by all), on a read-only mount, and in a folder the user cannot
// write: the link's target is never written, the link stays, the old index
// stays, and the run fails.
TEST_F(IntScanShared, APlantedLinkAsTheNewIndexIsNeverFollowed) {
  NEEDS_ROOT();
  struct {
    const char *Kind;
    bool Shared, ReadOnly;
    int User;  // -1: root
  } Cases[] = {
      {"shared folder", true, false, USER},
      {"read-only mount", false, true, -1},
      {"folder the user cannot write", false, false, USER},
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Kind);
    std::string Target = Outside + "/" + Case.Kind;
    WriteFile(Target, Victim);
    ASSERT_EQ(chown(Target.c_str(), USER, GROUP), 0);
    std::string Folder = Scratch("folder");
    auto Fill = [&] {
      WriteFile(Folder + "/INTERRUP.LST", TwoEntries);
      WriteFile(Folder + "/INTERRUP.IDX", "old index");
      WriteFile(Folder + "/INTERRUP.LCK", "");  // as a build before left it
      chmod((Folder + "/INTERRUP.LCK").c_str(), 0644);
      ASSERT_EQ(symlink(Target.c_str(), (Folder + "/INTERRUP.$$$").c_str()), 0);
      ASSERT_EQ(lchown((Folder + "/INTERRUP.$$$").c_str(), OTHER_USER, OTHER_GROUP), 0);
    };
    if (Case.ReadOnly) {
      if (!ReadOnlyMount(Folder, Fill)) {
        ADD_FAILURE() << "no read-only mount could be made here";
        continue;
      }
    } else {
      Fill();
      chmod(Folder.c_str(), Case.Shared ? 01777 : 0755);
    }
    TRunOptions O = Options();
    // The list and the index below KARVOPATH/INTLIST: the folder is named so.
    std::string Karvo = Scratch("karvo");
    ASSERT_EQ(symlink(Folder.c_str(), (Karvo + "/INTLIST").c_str()), 0);
    O.Env["KARVOPATH"] = Karvo;
    O.User = Case.User;
    O.Group = Case.User < 0 ? -1 : GROUP;
    TRunResult R = Run(O);
    EXPECT_EQ(R.ExitCode, 1) << R.Out << R.Err;
    EXPECT_NE(R.Err.find("Fatal system error\nImpossible to open a disk file\n"), std::string::npos) << R.Err;
    EXPECT_EQ(ReadFile(Target), Victim) << "the link's target was written";
    EXPECT_TRUE(IsLink(Folder + "/INTERRUP.$$$"));
    EXPECT_EQ(ReadFile(Folder + "/INTERRUP.IDX"), "old index");
  }
}

// A link planted as the lock file is not followed either.
TEST_F(IntScanShared, APlantedLinkAsTheLockFileIsNeverFollowed) {
  std::string Target = Outside + "/lock";
  WriteFile(Target, Victim);
  WriteFile(Dir() + "INTERRUP.LST", TwoEntries);
  WriteFile(Dir() + "INTERRUP.IDX", "old index");
  ASSERT_EQ(symlink(Target.c_str(), (Dir() + "INTERRUP.LCK").c_str()), 0);
  TRunResult R = Run();
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("Fatal system error\nImpossible to open a disk file\n"), std::string::npos) << R.Err;
  EXPECT_EQ(ReadFile(Target), Victim);
  EXPECT_EQ(Index(), "old index");
}

// What a killed run left is removed only when it is a plain file.
TEST_F(IntScanShared, ALeftoverIsRemovedOnlyWhenItIsAPlainFile) {
  WriteFile(Dir() + "INTERRUP.LST", TwoEntries);
  WriteFile(Dir() + "INTERRUP.IDX", "old index");
  WriteFile(Dir() + "INTERRUP.$$$", "what a killed run left");
  ASSERT_EQ(Run().ExitCode, 0);
  EXPECT_TRUE(Complete(Index(), 2));
  EXPECT_FALSE(FileExists(Dir() + "INTERRUP.$$$"));
  // A dangling link: nothing is created where it points.
  WriteFile(Dir() + "INTERRUP.IDX", "old index");
  ASSERT_EQ(symlink((Outside + "/nothing").c_str(), (Dir() + "INTERRUP.$$$").c_str()), 0);
  EXPECT_EQ(Run().ExitCode, 1);
  EXPECT_FALSE(FileExists(Outside + "/nothing"));
  EXPECT_TRUE(IsLink(Dir() + "INTERRUP.$$$"));
  EXPECT_EQ(Index(), "old index");
}

// A link planted as the debug log, in the three kinds of folder: the log is
// skipped, the target is never written, and the build goes on.
TEST_F(IntScanShared, APlantedLinkAsTheLogIsNeverFollowed) {
  NEEDS_ROOT();
  struct {
    const char *Kind;
    bool Shared, ReadOnly;
    int User;
  } Cases[] = {
      {"shared folder", true, false, USER},
      {"read-only mount", false, true, -1},
      {"folder the user cannot write", false, false, USER},
  };
  WriteFile(Dir() + "INTERRUP.LST", TwoEntries);
  ASSERT_EQ(chown(Dir().c_str(), USER, GROUP), 0);  // the user builds here
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Kind);
    std::string Target = Outside + "/log-" + Case.Kind;
    WriteFile(Target, Victim);
    ASSERT_EQ(chown(Target.c_str(), USER, GROUP), 0);
    std::string DrivesHere = Scratch("drives");
    std::string C = DrivesHere + "/drive_c";
    mkdir(C.c_str(), 0755);
    auto Fill = [&] {
      ASSERT_EQ(symlink(Target.c_str(), (C + "/DEBUG.TXT").c_str()), 0);
      ASSERT_EQ(lchown((C + "/DEBUG.TXT").c_str(), OTHER_USER, OTHER_GROUP), 0);
    };
    if (Case.ReadOnly) {
      if (!ReadOnlyMount(C, Fill)) {
        ADD_FAILURE() << "no read-only mount could be made here";
        continue;
      }
    } else {
      Fill();
      chmod(C.c_str(), Case.Shared ? 01777 : 0755);
    }
    TRunOptions O = Options();
    O.Env["KARVO_DRIVES"] = DrivesHere;
    O.User = Case.User;
    O.Group = Case.User < 0 ? -1 : GROUP;
    TRunResult R = Run(O);
    EXPECT_EQ(R.ExitCode, 0) << R.Err;
    EXPECT_EQ(ReadFile(Target), Victim) << "the link's target was written";
    EXPECT_TRUE(IsLink(C + "/DEBUG.TXT"));
    EXPECT_TRUE(Complete(Index(), 2));
  }
}

// A list of 2 GiB or more cannot have its positions in the index: the run
// is refused before anything is written. The list is a sparse file whose
// last entry lies past 2 GiB.
TEST_F(IntScanShared, AListOf2GiBOrMoreIsRefused) {
  std::string List = Dir() + "INTERRUP.LST";
  WriteFile(List, TwoEntries);
  int Fd = open(List.c_str(), O_WRONLY);
  ASSERT_GE(Fd, 0);
  const std::string Last = "\r\n--------D-2101----\r\nINT 21 - past 2 GiB\r\nbody\r\n";
  off_t At = static_cast<off_t>(1) << 31;
  ASSERT_EQ(pwrite(Fd, Last.data(), Last.size(), At), static_cast<ssize_t>(Last.size()));
  close(Fd);
  WriteFile(Dir() + "INTERRUP.IDX", "old index");
  TRunResult R = Run();
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Out.find("Index build successfully"), std::string::npos);
  EXPECT_NE(R.Err.find("Fatal system error\nInterrupt list of 2 GiB or more: too large for its index\n"),
            std::string::npos)
      << R.Err;
  EXPECT_EQ(Index(), "old index");
  EXPECT_FALSE(FileExists(Dir() + "INTERRUP.$$$"));
}

// The new index takes the old one's permission bits, owner and group, whatever
// the umask of the run.
TEST_F(IntScanShared, TheNewIndexKeepsTheOldOnesPermissions) {
  NEEDS_ROOT();
  WriteFile(Dir() + "INTERRUP.LST", TwoEntries);
  struct {
    mode_t Mode;
    int Owner, Group;
  } Cases[] = {{0644, OTHER_USER, OTHER_GROUP}, {0640, 0, GROUP}, {0604, USER, 0}};
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Mode);
    std::string Old = Dir() + "INTERRUP.IDX";
    WriteFile(Old, "old index");
    ASSERT_EQ(chown(Old.c_str(), static_cast<uid_t>(Case.Owner), static_cast<gid_t>(Case.Group)), 0);
    ASSERT_EQ(chmod(Old.c_str(), Case.Mode), 0);
    TRunOptions O = Options();
    O.Umask = 077;
    ASSERT_EQ(Run(O).ExitCode, 0);
    struct stat St;
    ASSERT_EQ(stat(Old.c_str(), &St), 0);
    EXPECT_TRUE(Complete(Index(), 2));
    EXPECT_EQ(St.st_mode & 07777, Case.Mode);
    EXPECT_EQ(static_cast<int>(St.st_uid), Case.Owner);
    EXPECT_EQ(static_cast<int>(St.st_gid), Case.Group);
  }
  // A user who may not give the file away keeps the bits and the group he
  // belongs to.
  std::string Old = Dir() + "INTERRUP.IDX";
  ASSERT_EQ(chown(Dir().c_str(), USER, GROUP), 0);
  ASSERT_EQ(chown(Old.c_str(), USER, GROUP), 0);
  ASSERT_EQ(chmod(Old.c_str(), 0664), 0);
  TRunOptions O = Options();
  O.Umask = 077;
  O.User = USER;
  O.Group = GROUP;
  ASSERT_EQ(Run(O).ExitCode, 0);
  struct stat St;
  ASSERT_EQ(stat(Old.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0664u);
  EXPECT_EQ(static_cast<int>(St.st_gid), GROUP);
}

// The list is closed, and its close checked, before the new index takes the
// old one's place: a failed close keeps the old index.
TEST_F(IntScanShared, AFailedCloseOfTheListKeepsTheOldIndex) {
  WriteFile(Dir() + "INTERRUP.LST", TwoEntries);
  WriteFile(Dir() + "INTERRUP.IDX", "old index");
  TRunOptions O = Options();
  O.Env["LD_PRELOAD"] = FAULTS_LIBRARY;
  O.Env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  O.Env["KARVO_FAULT"] = "close:INTERRUP.LST";
  TRunResult R = Run(O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_NE(R.Err.find("Fatal system error\nImpossible to close a disk file\n"), std::string::npos) << R.Err;
  EXPECT_EQ(Index(), "old index");
  EXPECT_FALSE(FileExists(Dir() + "INTERRUP.$$$"));
}

// KARVOPATH names its folder as it is: neither a folder with its 8.3 cut nor
// one in another case is taken for it. The DOS rules stay for the names
// below it, and for a KARVOPATH whose folder does not exist so.
TEST_F(IntScanShared, KarvoPathIsTakenAsTheUserWroteIt) {
  auto Make = [&](const std::string &Name, const std::string &List) {
    mkdir((Root + "/" + Name).c_str(), 0777);
    mkdir((Root + "/" + Name + "/intlist").c_str(), 0777);
    WriteFile(Root + "/" + Name + "/intlist/interrup.lst", List);
  };
  std::string One = "--------D-2101----\r\nINT 21 - one\r\n";
  Make("karvo-production", TwoEntries);
  Make("karvo-pr", One);
  Make("Karvo", One);
  Make("karvo", TwoEntries);
  struct {
    const char *Value;
    const char *Built;  // where the index goes
    int Entries;
  } Cases[] = {
      {"karvo-production", "karvo-production", 2},
      {"karvo", "karvo", 2},
      {"Karvo", "Karvo", 1},
      {"KARVO-PRODUCTION-NEXT", "karvo-pr", 1},  // no such folder: the DOS rules find one
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE(Case.Value);
    TRunOptions O = Options();
    O.Env["KARVOPATH"] = Root + "/" + Case.Value;
    TRunResult R = Run(O);
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    std::string Built = Root + "/" + Case.Built + "/intlist/INTERRUP.IDX";
    EXPECT_TRUE(Complete(ReadFile(Built), Case.Entries));
    RemoveFile(Built);
  }
  for (const char *Name : {"karvo-production", "karvo-pr", "Karvo", "karvo"})
    EXPECT_FALSE(FileExists(Root + "/" + Name + "/intlist/INTERRUP.IDX")) << Name;
}

TEST_F(IntScanShared, AnEmptyKarvoPathIsAMissingOne) {
  TRunOptions O = Options();
  O.Env["KARVOPATH"] = "";
  TRunResult R = Run(O);
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "Fatal system error\nEnvironement variable KARVOPATH missing\n\n\n");
}

}  // namespace
