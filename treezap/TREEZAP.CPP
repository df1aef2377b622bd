// treezap: deletes, in the current directory and every directory below it,
// sub-directories first, each file that matches the filter and carries one
// of the attribute bits 0x2F.
#include <cstdint>
#include <string>
#include <vector>

#include "COMMON/VERSION.H"
#include "FILTRE.H"
#include "SHOW.H"
#include "PLATFORM/ARGS.H"
#include "PLATFORM/BREAK.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/DIRSEARCH.H"
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"
#include "PLATFORM/TERMINAL.H"

namespace {

// The walk enters directories up to 26 levels below the start and deletes
// files up to 25 levels below it, as the DOS program's fixed stack allowed.
const int MAX_DIR_DEPTH = 26;
const int MAX_FILE_DEPTH = 25;

const std::uint8_t DELETABLE = FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_LABEL | FA_ARCH;

std::string Filtre;
bool Utf8Names = false;  // a character of a name is a UTF-8 sequence
bool Trial = false;      // -n: nothing is deleted
bool Verbose = false;    // -v: the summary ends a real run too
bool Yes = false;        // --yes: no question at a guarded directory

// What the walk did, for the summary.
std::uint64_t Removed = 0, RemovedBytes = 0, Kept = 0;

// The line of the last path shown is ended only when the next output
// comes (or when its deletion tells that it stays): a deleted file's path
// and the line end before it go in one write.
bool LineOpen = false;

// A trial's lines, when the console is not a terminal: nothing is deleted
// after them, so they go out in large writes.
std::string Held;
bool Holding = false;
const std::size_t HELD_MAX = 65536;

void Release() {
  if (Held.empty()) return;
  ConsoleWriteName(Held.c_str());
  Held.clear();
}

const char *LineEnd() { return ConsoleIsAnsiTerminal() ? "\r\n" : "\n"; }

void EndLine() {
  if (!LineOpen) return;
  LineOpen = false;
  if (Holding) Held += LineEnd();
  else ConsoleWriteHost(LineEnd());
}

[[noreturn]] void Finish(int Code) {
  EndLine();
  Release();
  // Pending output first, while a break still only sets a flag.
  OutFlush();
  BreakRestore();
  ProcessExit(Code);
}

[[noreturn]] void UserBreak() {
  if (LineOpen) {
    // The file whose path was just shown stays.
    LineOpen = false;
    if (Holding) Held += std::string(" - kept: break") + LineEnd();
    else cprintf(" - kept: break\r\n");
  }
  Release();
  BreakFlushKeyboard();
  cprintf("^C\r\n");
  Finish(255);
}

// Every output to the console is followed by a look at the user break.
void PollBreak() {
  if (BreakPending()) UserBreak();
}

// Shows a path, its line left open for what becomes of it. On a terminal a
// name that could drive it is shown quoted; anywhere else byte for byte.
void ShowPath(const std::string &Path) {
  std::string Out = LineOpen ? LineEnd() : "";
  if (ConsoleIsTerminal()) Out += TerminalSafe(Path, Utf8Names);
  else Out += Path;
  LineOpen = true;
  if (Holding) {
    Held += Out;
    if (Held.size() >= HELD_MAX) Release();
  } else {
    ConsoleWriteName(Out.c_str());
  }
  PollBreak();
}

// Ends the open line with what kept its file.
void ShowKept(const char *Why) {
  LineOpen = false;
  ++Kept;
  if (Holding) Held += std::string(" - kept: ") + Why + LineEnd();
  else cprintf(" - kept: %s\r\n", Why);
  PollBreak();
}

[[noreturn]] void StackFault() {
  EndLine();
  Release();
  OutWriteText("Runtime error 202 at 0000:0000.");
  OutEndDosLine();
  Finish(202);
}

bool IsDotOrDotDot(const char *Name) {
  return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

const char *KeptReason(TRemoval R) {
  switch (R) {
    case REMOVAL_READ_ONLY: return "read-only";
    case REMOVAL_UNREADABLE: return "attributes unreadable";
    case REMOVAL_LABEL: return "volume label";
    case REMOVAL_DIRECTORY: return "directory";
    case REMOVAL_REFUSED: return "not permitted";
    case REMOVAL_ELSEWHERE: return "not the entry found";
    case REMOVAL_GONE: return "gone";
    case REMOVAL_MOVED: return "directory moved out of the tree, left";
    case REMOVAL_NAME: return "a name this system cannot open";
    case REMOVAL_DONE: break;
  }
  return "";
}

// False when the directory has left the tree: its walk ends there.
bool DeleteOne(TDirSearch *Dir, const std::string &Path, const char *Name) {
  ShowPath(Path);
  std::uint64_t Size = 0;
  TRemoval R = DirRemove(Dir, Name, Trial, (Trial || Verbose) ? &Size : nullptr);
  if (R == REMOVAL_DONE) {
    ++Removed;
    RemovedBytes += Size;
    return true;
  }
  if (R == REMOVAL_GONE) {
    LineOpen = false;
    if (Holding) Held += std::string(" - gone before its deletion") + LineEnd();
    else cprintf(" - gone before its deletion\r\n");
    PollBreak();
    return true;
  }
  ShowKept(KeptReason(R));
  return R != REMOVAL_MOVED;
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
    if (DirLastKind(Dir) == KIND_DIRECTORY) {
      // A directory is never shown as if it went.
      ShowPath(Path + HOST_SEPARATOR + Name);
      ShowKept(KeptReason(REMOVAL_DIRECTORY));
      continue;
    }
    if (!DeleteOne(Dir, Path + HOST_SEPARATOR + Name, Name.c_str())) return;
  }
}

void Summary() {
  EndLine();
  Release();
  std::string Size = SizeText(RemovedBytes);
  cprintf("%llu file%s %s (%s), %llu kept\r\n", static_cast<unsigned long long>(Removed), Removed == 1 ? "" : "s",
          Trial ? "would be deleted" : "deleted", Size.c_str(),
          static_cast<unsigned long long>(Kept));
  PollBreak();
}

const char *const USAGE_LINES[] = {
    "TREEZAP Filtre - Copyright (c) 2026 KARVO Project Authors",
    "   Efface recursivement tous les fichiers qui v\x82rifient le",
    "   Filtre. Attention ! Irr\x82versible",
    "",
    "   Options, avant le Filtre :",
    "   -n, --dry-run   montre ce qui serait effac\x82, n'efface rien",
    "   -v, --verbose   termine par le compte des fichiers effac\x82s",
    "   --yes           efface sans question \x85 la racine d'un disque,",
    "                   d'un montage ou dans le dossier personnel",
    "   --              fin des options",
    "   -h, --help      ce texte ; --version : la version",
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

// The options come before the filter; "--" ends them.
enum TWord { WORD_OPTION, WORD_END_OF_OPTIONS, WORD_NOT_OPTION, WORD_BAD_OPTION };

TWord ReadOption(const std::string &Word, TFirstWord &Asked) {
  if (Word == "--") return WORD_END_OF_OPTIONS;
  if (Word.size() < 2 || Word[0] != '-') return WORD_NOT_OPTION;
  if (Word[1] == '-') {
    if (Word == "--dry-run") Trial = true;
    else if (Word == "--verbose") Verbose = true;
    else if (Word == "--yes") Yes = true;
    else if (Word == "--help") Asked = WORD_HELP;
    else if (Word == "--version") Asked = WORD_VERSION;
    else return WORD_BAD_OPTION;
    return WORD_OPTION;
  }
  for (std::size_t I = 1; I < Word.size(); ++I) {
    if (Word[I] == 'n') Trial = true;
    else if (Word[I] == 'v') Verbose = true;
    else if (Word[I] == 'h') Asked = WORD_HELP;
    else return WORD_BAD_OPTION;
  }
  return WORD_OPTION;
}

[[noreturn]] void BadOption(const std::string &Word, const char *What) {
  ConsoleWriteHost("treezap: ");
  cprintf("%s ", What);
  ConsoleWriteName(ConsoleIsTerminal() ? TerminalSafe(Word, Utf8Names).c_str() : Word.c_str());
  cprintf(" (treezap --help)\r\n");
  PollBreak();
  Finish(1);
}

// At a directory that deserves it, a question on the terminal; without one,
// a refusal unless --yes. Returns only when the walk may go on.
void Guard() {
  if (Yes || Trial) return;
  std::string Shown;
  const char *Why = DirCurrentGuard(Shown);
  if (Why == nullptr) return;
  std::string Place = ConsoleIsTerminal() ? TerminalSafe(Shown, Utf8Names) : Shown;
  if (!InputIsTerminal() || !ConsoleIsTerminal()) {
    cprintf("treezap: ");
    ConsoleWriteName(Place.c_str());
    cprintf(" is %s: nothing is deleted below it without a terminal to ask (or --yes)\r\n",
            std::string(Why) == "root" ? "the root of a file system"
            : std::string(Why) == "mount" ? "the root of a mount"
                                          : "the home folder");
    PollBreak();
    Finish(1);
  }
  cprintf("treezap: delete matching files below ");
  ConsoleWriteName(Place.c_str());
  cprintf(" ? [y/N] ");
  PollBreak();
  std::string Answer;
  bool Got = InputReadLine(Answer);
  PollBreak();
  std::size_t First = Answer.find_first_not_of(" \t");
  if (Got && First != std::string::npos && (Answer[First] == 'y' || Answer[First] == 'Y')) return;
  if (!Got) cprintf("\r\n");
  Finish(1);
}

}  // namespace

int main(int argc, char **argv) {
  ProcessOpenStandardFiles();
  ProcessIgnoreOutputSignals();  // a console whose reader has gone costs the output only
  BreakInstall();
  std::vector<std::string> Args = ArgsGet(argc, argv);
  Utf8Names = ArgsNamesAreUtf8();
  // "/?" as the first word is the DOS way to ask for help.
  TFirstWord Asked = WORD_FILTRE;
  if (!Args.empty() && FirstWordKind(Args[0]) == WORD_HELP && Args[0] == "/?") Asked = WORD_HELP;
  std::size_t First = 0;
  for (; First < Args.size() && Asked == WORD_FILTRE; ++First) {
    TWord W = ReadOption(Args[First], Asked);
    if (W == WORD_NOT_OPTION) break;
    if (W == WORD_BAD_OPTION) BadOption(Args[First], "unknown option");
    if (W == WORD_END_OF_OPTIONS) {
      ++First;
      break;
    }
  }
  if (Asked == WORD_HELP) {
    Help();
    Finish(0);
  }
  if (Asked == WORD_VERSION) {
    OutWriteText("treezap (KARVO) " KARVO_VERSION_STRING "\n");
    Finish(0);
  }
  std::vector<const char *> Words{"treezap"};
  for (std::size_t I = First; I < Args.size(); ++I) Words.push_back(Args[I].c_str());
  Filtre = FirstArgument(static_cast<int>(Words.size()), Words.data());
  if (Filtre.empty()) {
    Usage();
    Finish(0);
  }
  // An option after the filter would be ignored with the rest of the line:
  // a preview asked for too late must not become a deletion.
  bool Ended = First > 0 && Args[First - 1] == "--";
  for (std::size_t I = First + 1; I < Args.size() && !Ended; ++I) {
    TFirstWord Ignored = WORD_FILTRE;
    if (Args[I] == "--") break;
    TWord W = ReadOption(Args[I], Ignored);
    if (W == WORD_OPTION || W == WORD_BAD_OPTION) BadOption(Args[I], "options come before the filter:");
  }
  // The whole argument is checked before anything is searched: it is never
  // cut to a length that would make it match other names. Its length counts
  // characters as '?' does.
  if (FiltreLength(Filtre, Utf8Names) > FILTRE_MAX) Refuse("The filter must be at most 255 characters long.");
  if (!FiltreIsPlain(Filtre)) Refuse("The filter must be a file name pattern, without drive or directory.");
  if (const char *Why = DirCurrentRefused()) Refuse(Why);
  Guard();
  Holding = Trial && !ConsoleIsTerminal();
  if (TDirSearch *Start = DirOpenCurrent()) {
    WalkDir(Start, ".", 0);
    DirClose(Start);
  }
  if (Trial || Verbose) Summary();
  EndLine();
  // Closing the console output counts as an output.
  PollBreak();
  Finish(0);
}
