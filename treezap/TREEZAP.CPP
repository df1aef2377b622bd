// treezap: deletes, in the current directory and every directory below it,
// sub-directories first, each file that matches the filter and carries one
// of the attribute bits 0x2F.
#include <cstdint>
#include <string>
#include <vector>

#include "COMMON/VERSION.H"
#include "FILTRE.H"
#include "PLATFORM/ARGS.H"
#include "PLATFORM/BREAK.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/DIRSEARCH.H"
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"

namespace {

// The walk enters directories up to 26 levels below the start and deletes
// files up to 25 levels below it, as the DOS program's fixed stack allowed.
const int MAX_DIR_DEPTH = 26;
const int MAX_FILE_DEPTH = 25;

const std::uint8_t DELETABLE = FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_LABEL | FA_ARCH;

std::string Filtre;
bool Utf8Names = false;  // a character of a name is a UTF-8 sequence

[[noreturn]] void Finish(int Code) {
  // Pending output first, while a break still only sets a flag.
  OutFlush();
  BreakRestore();
  ProcessExit(Code);
}

[[noreturn]] void UserBreak() {
  BreakFlushKeyboard();
  cprintf("^C\r\n");
  Finish(255);
}

// Every output to the console is followed by a look at the user break.
void PollBreak() {
  if (BreakPending()) UserBreak();
}

void ShowPath(const std::string &Path) {
  ConsoleWriteHostLine(Path.data(), Path.size());
  PollBreak();
}

[[noreturn]] void StackFault() {
  OutPrintf("Runtime error 202 at 0000:0000.\r\n");
  Finish(202);
}

bool IsDotOrDotDot(const char *Name) {
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

void DeleteOne(TDirSearch *Dir, const std::string &Path, const char *Name) {
  ShowPath(Path);
  DirDelete(Dir, Name);  // a refusal is passed over in silence
}

void WalkDir(TDirSearch *Dir, const std::string &Path, int Depth) {
  // Sub-directories first, in the order of the directory. A break is
  // looked at between entries too: a walk through many directories without
  // output must not go on long after it.
  while (const char *Found = DirNext(Dir)) {
    PollBreak();
    if (IsDotOrDotDot(Found)) continue;
    TEntryKind Kind = DirLastKind(Dir);
    if (Kind == KIND_OTHER) continue;
    if (Kind == KIND_UNKNOWN && !(DirAttributes(Dir, Found) & FA_DIREC)) continue;
    if (Depth + 1 > MAX_DIR_DEPTH) StackFault();
    std::string SubPath = Path + HOST_SEPARATOR + Found;
    TDirSearch *Sub = DirOpenSub(Dir, Found);
    if (Sub == nullptr) continue;  // a directory that cannot be searched is passed over
    WalkDir(Sub, SubPath, Depth + 1);
    DirClose(Sub);
  }
  // Then this directory's own files.
  DirRewind(Dir);
  while (const char *Found = DirNext(Dir)) {
    PollBreak();
    if (!FiltreMatches(Filtre, Found, Utf8Names)) continue;
    if (!DirCarries(Dir, Found, DELETABLE)) continue;
    if (Depth > MAX_FILE_DEPTH) StackFault();
    std::string Name = Found;
    DeleteOne(Dir, Path + HOST_SEPARATOR + Name, Name.c_str());
  }
}

const char *const USAGE_LINES[] = {
    "TREEZAP Filtre - Copyright (c) 2026 KARVO Project Authors",
    "   Efface recursivement tous les fichiers qui v\x82rifient le",
    "   Filtre. Attention ! Irr\x82versible",
    "",
};

// Without a filter the usage text goes to the console, as the program has
// always shown it.
void Usage() {
  for (const char *Line : USAGE_LINES) {
    cprintf("%s\r\n", Line);
    PollBreak();
  }
}

// Asked for with --help, -h or /?, it is the program's answer: standard
// output, as every other tool's --help.
void Help() {
  for (const char *Line : USAGE_LINES) {
    OutWriteText(Line);
    OutWriteText("\n");
  }
}

[[noreturn]] void Refuse(const char *Message) {
  cprintf("%s\r\n", Message);
  PollBreak();
  Finish(1);
}

}  // namespace

int main(int argc, char **argv) {
  ProcessOpenStandardFiles();
  ProcessIgnoreOutputSignals();  // a console whose reader has gone costs the output only
  BreakInstall();
  std::vector<std::string> Args = ArgsGet(argc, argv);
  std::vector<const char *> Words{"treezap"};
  for (const std::string &A : Args) Words.push_back(A.c_str());
  Filtre = FirstArgument(static_cast<int>(Words.size()), Words.data());
  TFirstWord Kind = FirstWordKind(Filtre);
  if (Filtre.empty()) {
    Usage();
    Finish(0);
  }
  if (Kind == WORD_HELP) {
    Help();
    Finish(0);
  }
  if (Kind == WORD_VERSION) {
    OutWriteText("treezap (KARVO) " KARVO_VERSION_STRING "\n");
    Finish(0);
  }
  // The whole argument is checked before anything is searched: it is never
  // cut to a length that would make it match other names. Its length counts
  // characters as '?' does.
  Utf8Names = ArgsNamesAreUtf8();
  if (FiltreLength(Filtre, Utf8Names) > FILTRE_MAX) Refuse("The filter must be at most 255 characters long.");
  if (!FiltreIsPlain(Filtre)) Refuse("The filter must be a file name pattern, without drive or directory.");
  if (const char *Why = DirCurrentRefused()) Refuse(Why);
  if (TDirSearch *Start = DirOpenCurrent()) {
    WalkDir(Start, ".", 0);
    DirClose(Start);
  }
  // Closing the console output counts as an output.
  PollBreak();
  Finish(0);
}
