// The site's folder holds the earlier site or the new one, whole, at every
// moment: a failure while pages are written or while the new site takes
// its place leaves the earlier one; what a stopped build left is finished or
// undone by the next; two builds of one folder go one after the other.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PLATFORM/TREE.H"
#include "SITE.H"
#include "TESTSUPPORT/LISTROOT.H"

#ifndef _WIN32
#include <chrono>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Every file of a folder with its bytes (links as their targets' names).
std::map<std::string, std::string> Snapshot(const std::string &Dir) {
  std::map<std::string, std::string> Files;
  for (const fs::directory_entry &E : fs::directory_iterator(Dir)) {
    std::string Name = E.path().filename().string();
    if (fs::is_symlink(E.symlink_status()))
      Files[Name] = "link to " + fs::read_symlink(E.path()).string();
    else
      Files[Name] = ReadFile(E.path().string());
  }
  return Files;
}

class Publish : public ::testing::Test {
 public:
  TListRoot Lists{"publish"};
  std::string Site;
  void SetUp() override {
    Lists.PutAll(SAMPLE_DIR);
    Lists.Put("INTERRUP.LST", ReadFile(std::string(FIXTURE_DIR) + "/INTERRUP.LST"));
    Site = Lists.Root + "/site";
  }
  TRunResult Html(const std::map<std::string, std::string> &Extra = {}, const char *Program = INTSHOW_PATH) {
    return Lists.Run(Program, {"--html", Site}, Extra);
  }
  void Built() {
    TRunResult R = Html();
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
  }
  // Nothing of a build is left beside the site but its lock file.
  void ExpectNothingLeft() {
    EXPECT_FALSE(FileExists(Lists.Root + "/.site.intshow-new"));
    EXPECT_FALSE(FileExists(Lists.Root + "/.site.intshow-old"));
  }
};

TEST_F(Publish, AFailureAtAnyStepLeavesTheSiteBeforeWhole) {
  Built();
  WriteFile(Site + "/notes-of-mine.txt", "mine");
  std::map<std::string, std::string> Before = Snapshot(Site);
  // A page that cannot be written, a page not stored, the list of the
  // site's files, the switch itself.
  for (const char *Fault : {"write:int21.html", "fsync:search.js", "write:.intshow-site", "close:index.html",
                            "rename:.site.intshow-new"}) {
    TRunResult R = Html({{"KARVO_FAULT", Fault}}, INTSHOW_FAULTY_PATH);
    EXPECT_EQ(R.ExitCode, 2) << Fault;
    EXPECT_NE(R.Err.find("intshow: cannot"), std::string::npos) << Fault << ": " << R.Err;
    EXPECT_EQ(Snapshot(Site), Before) << Fault;
    ExpectNothingLeft();
  }
  // And without a failure, the new site takes its place and keeps the
  // user's file.
  WriteFile(Lists.Lists() + "/interrup.lst", ReadFile(Lists.Lists() + "/interrup.lst") +
                                                 "\r\n--------D-2199--------------------\r\nINT 21 - A NEW ENTRY\r\n");
  Built();
  EXPECT_NE(ReadFile(Site + "/int21.html").find("A NEW ENTRY"), std::string::npos);
  EXPECT_EQ(ReadFile(Site + "/notes-of-mine.txt"), "mine");
  ExpectNothingLeft();
}

#ifndef _WIN32
// Holds the lock of the site's folder until a build waits for it (the
// system shows a blocked lock request in /proc/locks).
TEST_F(Publish, ASecondBuildWaitsForTheFirstAndSaysSo) {
  Built();
  std::string Lock = Lists.Root + "/.site.intshow-lock";
  TFileLock Held = TreeLock(Lock, nullptr);
  ASSERT_NE(Held, NO_FILE_LOCK);
  struct stat St;
  ASSERT_EQ(stat(Lock.c_str(), &St), 0);
  char Inode[64];
  std::snprintf(Inode, sizeof Inode, ":%llu ", static_cast<unsigned long long>(St.st_ino));
  TRunResult R;
  std::thread Second([&] { R = Html(); });
  bool Waits = false;
  for (int I = 0; I < 6000 && !Waits; ++I) {
    std::ifstream Locks("/proc/locks");
    for (std::string Line; std::getline(Locks, Line);)
      Waits = Waits || (Line.find("->") != std::string::npos && Line.find(Inode) != std::string::npos);
    if (!Waits) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FileUnlock(Held);
  Second.join();
  EXPECT_TRUE(Waits);
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_NE(R.Err.find("Waiting for another build of this site to end..."), std::string::npos) << R.Err;
  ExpectNothingLeft();
}
#endif

// The states a build stopped at any step leaves, planted, and what the next
// build makes of them.
TEST_F(Publish, WhatAStoppedBuildLeftIsFinishedOrUndone) {
  Built();
  std::map<std::string, std::string> Clean = Snapshot(Site);
  // Stopped while the pages were made: the folder of the new site, marked.
  MakeDir(Lists.Root + "/.site.intshow-new");
  WriteFile(Lists.Root + "/.site.intshow-new/.intshow-building", "");
  WriteFile(Lists.Root + "/.site.intshow-new/int21.html", "half a page");
  Built();
  EXPECT_EQ(Snapshot(Site), Clean);
  ExpectNothingLeft();

  // Stopped right after the switch: the earlier site beside the new one,
  // with a file of the user's that must come back.
  fs::rename(Site, Lists.Root + "/.site.intshow-new");
  WriteFile(Lists.Root + "/.site.intshow-new/notes-of-mine.txt", "mine");
  Built();
  EXPECT_EQ(ReadFile(Site + "/notes-of-mine.txt"), "mine");
  fs::remove(Site + "/notes-of-mine.txt");
  EXPECT_EQ(Snapshot(Site), Clean);
  ExpectNothingLeft();

  // Stopped right after an exchange of the two folders: the new site in
  // place, the earlier one beside it with the user's file.
  fs::copy(Site, Lists.Root + "/.site.intshow-new");
  WriteFile(Lists.Root + "/.site.intshow-new/notes-of-mine.txt", "mine");
  WriteFile(Site + "/int21.html", "the new site's page");
  Built();
  EXPECT_EQ(ReadFile(Site + "/notes-of-mine.txt"), "mine");
  fs::remove(Site + "/notes-of-mine.txt");
  EXPECT_EQ(Snapshot(Site), Clean);
  ExpectNothingLeft();

  // Stopped between the two renames of a switch where folders cannot be
  // exchanged: no site folder, the earlier site aside, the new one whole.
  fs::rename(Site, Lists.Root + "/.site.intshow-old");
  WriteFile(Lists.Root + "/.site.intshow-old/notes-of-mine.txt", "mine");
  Built();
  EXPECT_EQ(ReadFile(Site + "/notes-of-mine.txt"), "mine");
  ExpectNothingLeft();
}

TEST_F(Publish, SomethingInTheWayIsNamedAndKept) {
  Built();
  std::map<std::string, std::string> Before = Snapshot(Site);
  // A file where the new site is made, not a build's: kept, and named.
  WriteFile(Lists.Root + "/.site.intshow-new", "not a folder");
  TRunResult R = Html();
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_NE(R.Err.find(".site.intshow-new is in the way"), std::string::npos) << R.Err;
  EXPECT_EQ(ReadFile(Lists.Root + "/.site.intshow-new"), "not a folder");
  EXPECT_EQ(Snapshot(Site), Before);
}

}  // namespace
