// intshow: looks entries of the interrupt list up through the index that
// intscan built, and shows them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "COMMON/BASIC.H"
#include "COMMON/DEBUG.H"
#include "COMMON/ERROR.H"
#include "COMMON/VERSION.H"
#include "MECANISM/DISK.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"
#include "QUERY.H"
#include "SCAN.H"
#include "TOOLBOX/INTLIST/INDEX.H"

namespace {

const int EXIT_FOUND = 0, EXIT_NOTHING = 1, EXIT_TROUBLE = 2;

// The list, open while entries are shown in full; a failure may end the
// program with it open.
TDisk *OpenList = nullptr;

const char USAGE[] =
    "Usage: intshow [OPTION]... INT [VALUE]\n"
    "Looks entries of the interrupt list up through its index, built by intscan.\n"
    "\n"
    "  intshow 21 4C              INT 21 with AH=4Ch: its entries in full\n"
    "  intshow 21/4C              the same\n"
    "  intshow \"INT 21/AH=4Ch\"    the forms of the list's SeeAlso lines, as they stand:\n"
    "  intshow 2F/AX=1680h        two hex digits are AH, four are AX, \"h\" or not\n"
    "  intshow 21                 the summary rows of every entry of INT 21\n"
    "\n"
    "  -s, --search TEXT          the summary rows of the entries whose title holds TEXT,\n"
    "                             in any case\n"
    "  -l, --list                 every entry's summary row, in index order\n"
    "  -c, --category C           only the entries of category letter C\n"
    "      --help                 this text\n"
    "      --version              the version\n"
    "\n"
    "The list and its index are INTLIST/INTERRUPT.LST and INTLIST/INTERRUPT.IDX below\n"
    "the folder named by KARVOPATH. Exit status: 0 something found, 1 nothing found,\n"
    "2 a usage error or a failure.\n";

// A one-line message on the console, then the end.
[[noreturn]] void Fail(const std::string &Message) {
  OutFlush();
  std::string Line = "intshow: " + Message;
  ConsoleWriteHostLine(Line.data(), Line.size());
  ProcessExit(EXIT_TROUBLE);
}

[[noreturn]] void UsageError(const std::string &Message) {
  Fail(Message + " (intshow --help tells more)");
}

// The library's failures end here instead of on the fatal error screen.
void ShowError() {
  char Message[ERROR_MESSAGE_SIZE];
  GetErrorMessage(Message);
  Fail(Message);
}

[[noreturn]] void Rebuild(const std::string &Why) { Fail(Why + "; run intscan to build it again"); }

void ShowRow(const TIntListIDX &Entry) {
  char Description[DESCRIPTION_SIZE];
  BuildIntListIDXDescription(Entry, Description);
  OutWriteText(Description);
  OutWriteText(" - ");
  OutWriteText(Entry.Title);
  OutWriteText("\n");
}

bool IsSeparator(const char *Line) { return std::strncmp(Line, "--------", 8) == 0; }

// The title line the scan took for Entry: the line that ends right where
// the entry's text begins. Read again from a little before it, in the same
// pieces as the scan read it.
bool TitleLineBefore(TDisk &List, int32 Position, char *Line) {
  const int32 Back = 1024;
  int32 Start = Position > Back ? Position - Back : 0;
  List.Seek(Start, 0);
  if (Start > 0) List.ReadLn(Line, LINE_SIZE);  // the rest of a line begun before
  while (Error == 0) {
    List.ReadLn(Line, LINE_SIZE);
    int32 At = List.Position();
    if (Error != 0 || At > Position) break;
    if (At == Position) return true;
  }
  if (Error == ERR_DISK_READ) ShowError();
  Error = 0;
  return false;
}

// The line before the entry's text must still be the entry's title line,
// or the list was edited after its index was built, whatever its time says.
void CheckTitle(TDisk &List, const TIntListIDX &Entry) {
  char Title[LINE_SIZE];
  TIntListIDX Check = Entry;
  if (!TitleLineBefore(List, Entry.Position, Title)) Rebuild("the list has changed since its index was built");
  TakeTitleLine(Title, Check);
  if (std::strcmp(Check.Title, Entry.Title) != 0 || std::strcmp(Check.Special, Entry.Special) != 0)
    Rebuild("the list has changed since its index was built");
}

// The entry's text as the list holds it: from the line after the title up
// to the next separator line.
void ShowText(TDisk &List, const TIntListIDX &Entry) {
  List.Seek(Entry.Position, 0);
  static char Line[4096];
  bool LineStart = true;
  for (;;) {
    int32 Before = List.Position();
    List.ReadLn(Line, sizeof Line);
    if (Error != 0) break;
    if (LineStart && IsSeparator(Line)) break;
    // A piece that took no line end is continued by the next one.
    std::size_t Len = std::strlen(Line);
    LineStart = List.Position() - Before > static_cast<int32>(Len);
    OutWriteText(Line);
    if (LineStart) OutWriteText("\n");
  }
  if (Error == ERR_DISK_READ) ShowError();
  Error = 0;  // the end of the list
  if (!LineStart) OutWriteText("\n");
}

struct TOptions {
  TQuery Query;
  bool List = false;
  bool Reference = false;  // words that name an interrupt
};

TOptions ReadOptions(int Argc, char **Argv) {
  TOptions O;
  std::vector<std::string> Words;
  bool Options = true;
  for (int I = 1; I < Argc; ++I) {
    std::string A = Argv[I];
    auto Value = [&](const char *Long) {
      std::string Prefix = std::string(Long) + "=";
      if (A.compare(0, Prefix.size(), Prefix) == 0) return A.substr(Prefix.size());
      if (I + 1 >= Argc) UsageError("option " + A + " needs a value");
      return std::string(Argv[++I]);
    };
    if (!Options || A.empty() || A[0] != '-' || A == "-") {
      Words.push_back(A);
    } else if (A == "--") {
      Options = false;
    } else if (A == "--help") {
      OutWriteText(USAGE);
      OutFlush();
      ProcessExit(EXIT_FOUND);
    } else if (A == "--version") {
      OutWriteText("intshow (KARVO) " KARVO_VERSION_STRING "\n");
      OutFlush();
      ProcessExit(EXIT_FOUND);
    } else if (A == "-l" || A == "--list") {
      O.List = true;
    } else if (A == "-s" || A.compare(0, 8, "--search") == 0) {
      O.Query.Search = Value("--search");
      if (O.Query.Search.empty()) UsageError("the search text is empty");
    } else if (A == "-c" || A.compare(0, 10, "--category") == 0) {
      std::string C = Value("--category");
      if (C.size() != 1) UsageError("a category is one letter: " + C);
      O.Query.Category = C[0];
    } else {
      UsageError("unknown option " + A);
    }
  }
  if (!Words.empty()) {
    if (!ParseReference(Words, O.Query)) {
      std::string All;
      for (const std::string &W : Words) All += (All.empty() ? "" : " ") + W;
      UsageError("not an interrupt reference: " + All);
    }
    O.Reference = true;
  }
  if (!O.Reference && !O.List && O.Query.Search.empty()) UsageError("nothing to look up");
  return O;
}

}  // namespace

int main(int argc, char **argv) {
  TOptions O = ReadOptions(argc, argv);

  InitDebug(0);
  InitError();
  ErrorViewer = ShowError;
  InitPaths(ProcessOwnPath(argv[0]));
  char ListName[INTLIST_NAME_SIZE], IndexName[INTLIST_NAME_SIZE];
  IntListFileName(ListName, INTLIST_LIST_FILE);
  IntListFileName(IndexName, INTLIST_INDEX_FILE);
  if (Error != 0) ShowError();

  // An index that does not match its list is never read.
  long long ListSize = 0, ListChanged = 0, IndexSize = 0, IndexChanged = 0;
  if (!FileStamp(ListName, ListSize, ListChanged)) Fail(std::string("no interrupt list ") + ListName);
  if (!FileStamp(IndexName, IndexSize, IndexChanged))
    Fail(std::string("no index ") + IndexName + "; run intscan to build it");
  if (ListChanged > IndexChanged) Rebuild("the list is newer than its index");
  InitIDX();
  if (Error != 0 || IDXEntriesNumber < 0 ||
      IndexSize != 4 + static_cast<long long>(INTLIST_IDX_SIZE) * IDXEntriesNumber)
    Rebuild("the index is damaged");

  bool Full = O.Reference && !O.Query.Value.empty() && !O.List;
  if (Full) {
    OpenList = new TDisk(ListName, DISK_READ | DISK_TEXT);
    if (Error != 0) ShowError();
  }

  bool Found = false;
  TIntListIDX Entry;
  for (int32 N = 0; N < IDXEntriesNumber; ++N) {
    GetIntListIDX(Entry, N);
    if (Error != 0) Rebuild("the index is damaged");
    if (Entry.Position <= 0 || Entry.Position > ListSize) Rebuild("the index does not match its list");
    if (!QueryMatches(O.Query, Entry)) continue;
    if (Full) CheckTitle(*OpenList, Entry);
    if (Found && Full) OutWriteText("\n");
    Found = true;
    ShowRow(Entry);
    if (Full) ShowText(*OpenList, Entry);
  }

  delete OpenList;
  DoneIDX();
  DoneBasic();
  DoneError();
  DoneDebug();
  // What was found but could not be shown is no success.
  if (OutLost()) Fail("the output could not be written");
  return Found ? EXIT_FOUND : EXIT_NOTHING;
}
