// intshow: looks entries and tables of the interrupt list up through the
// index that intscan built, and shows them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "COMMON/BASIC.H"
#include "COMMON/DEBUG.H"
#include "COMMON/ERROR.H"
#include "COMMON/VERSION.H"
#include "TOOLBOX/INTLIST/COMPANIONLOOKUP.H"
#include "TOOLBOX/INTLIST/LOOKUP.H"
#include "PLATFORM/BREAK.H"
#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/OPTIONS.H"
#include "PLATFORM/PAGER.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/SCREEN.H"
#include "PLATFORM/STDOUT.H"
#include "PLATFORM/TERMINAL.H"
#include "ANSWER.H"
#include "DOCSET.H"
#include "INTERACTIVE.H"
#include "EXPORT.H"
#include "JSON.H"
#include "REPORTJSON.H"
#include "CHECK.H"
#include "DIFF.H"
#include "SITE.H"
#include "TOOLBOX/INTLIST/INDEX.H"

namespace {

const int EXIT_FOUND = 0, EXIT_NOTHING = 1, EXIT_TROUBLE = 2;

const char USAGE[] =
    "Usage: intshow [OPTION]... REFERENCE\n"
    "       intshow [OPTION]... -s TEXT | -l\n"
    "       intshow -i [REFERENCE | -s TEXT]\n"
    "Looks entries and tables of the interrupt list up through its index, built by intscan.\n"
    "\n"
    "  intshow 21 4C              INT 21 with AH=4Ch (two hex digits are AH, four AX)\n"
    "  intshow 21/4C              the same\n"
    "  intshow \"INT 21/AH=4Ch\"    the forms of the list's SeeAlso lines, as they stand:\n"
    "  intshow 2D/AL=00h          any register, \"h\" or not, any case,\n"
    "  intshow 10/AX=4F00h/BL=02h  several registers,\n"
    "  intshow 'INT 03\"CPU\"'      a qualifier in double quotes\n"
    "  intshow 21                 the entries of INT 21 alone, then rows of the others\n"
    "  intshow '#01395'           table 01395\n"
    "  intshow PORT 60            the companion lists beside the list: PORTS.LST (every\n"
    "                             entry whose range holds the port), MEM 0040h:0017h,\n"
    "                             CMOS 0Fh, MSR 10h, I2C A0h, CALL 0060h:0003h, '#P0001'\n"
    "  intshow --html DIR         the list and its companions as a cross-linked site in\n"
    "                             DIR (DIR/index.html); a site there before is replaced\n"
    "  intshow --check[=KINDS] [DIR]  the faults of the lists (or of those in DIR),\n"
    "                             as compilers report theirs; KINDS: names to check,\n"
    "                             or -NAME to leave out (see the manual)\n"
    "  intshow [-v] --diff OLD NEW  what changed between the lists of two folders,\n"
    "                             entry by entry (-v: the changed lines too)\n"
    "\n"
    "The entries whose key is the reference's are shown in full, then the rows of those\n"
    "with more registers; without such an entry, those that agree on every register both\n"
    "name: one in full, several as rows. A qualifier chooses first: when some of them\n"
    "hold it in their title line, they alone answer.\n"
    "\n"
    "  -i, --interactive          a full-screen browser at the terminal: the answer's\n"
    "                             references are links (Tab, Enter; Backspace goes\n"
    "                             back; / searches; ? shows the keys; q quits)\n"
    "  -f, --full                 every entry found in full\n"
    "  -r, --rows                 every entry found as a row\n"
    "  -s, --search=WORDS         the rows of the entries (of every list) whose title line\n"
    "                             has words that begin with each of WORDS, any case\n"
    "  -l, --list                 every entry's row, in index order\n"
    "  -c, --category=C           only the entries of category letter C\n"
    "      --json                 the answer as one JSON document (see intshow(1))\n"
    "      --export=FILE          every entry and table of the lists as a table of records\n"
    "                             in FILE: .csv, .json or .sqlite (with full-text search)\n"
    "      --docset=DIR           the lists as a docset for Zeal and Dash in\n"
    "                             DIR/Interrupt List.docset; one there before is replaced\n"
    "      --no-pager             no pager, even at a terminal\n"
    "  -h, --help                 this text\n"
    "      --version              the version\n"
    "\n"
    "The list and its index are INTLIST/INTERRUPT.LST and INTLIST/INTERRUPT.IDX below\n"
    "the folder named by KARVOPATH. Exit status: 0 something found, 1 nothing found,\n"
    "2 a usage error or a failure.\n"
    "At a terminal the output goes through the pager named by INTSHOW_PAGER, else by\n"
    "PAGER, else less -FRX; an empty value or cat means none.\n";

// A one-line message on the console, then the end; the browser's screen
// is given back first, so that the line stays on the terminal.
[[noreturn]] void Fail(const std::string &Message, int Code = EXIT_TROUBLE) {
  ScreenStop();
  OutFlush();
  std::string Line = "intshow: " + Message;
  ConsoleWriteHostLine(Line.data(), Line.size());
  ProcessExit(Code);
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

// Writes Text and ends: with 0, or 2 when it could not be written.
[[noreturn]] void WriteAndEnd(const char *Text) {
  OutWriteText(Text);
  if (OutLost()) Fail("the output could not be written");
  ProcessExit(EXIT_FOUND);
}

// A text of the command line in code page 437, as the list holds its
// texts: from UTF-8 where the locale is UTF-8, else as it stands. A
// character that code page 437 lacks becomes a NUL, which no title holds.
std::string ToCodePage(const std::string &Text) {
  if (!LocaleIsUtf8()) return Text;
  static std::vector<std::string> Table;
  if (Table.empty()) {
    for (int B = 0; B < 256; ++B) {
      char C = static_cast<char>(B);
      std::string U;
      Cp437ToUtf8(&C, 1, U);
      Table.push_back(U);
    }
  }
  std::string Out;
  for (std::size_t I = 0; I < Text.size();) {
    unsigned char C = static_cast<unsigned char>(Text[I]);
    std::size_t Len = C < 0x80 ? 1 : (C & 0xE0) == 0xC0 ? 2 : (C & 0xF0) == 0xE0 ? 3 : (C & 0xF8) == 0xF0 ? 4 : 1;
    if (Len == 1) {
      Out.push_back(C < 0x80 ? static_cast<char>(C) : '\0');
      ++I;
      continue;
    }
    std::string Char = Text.substr(I, Len);
    char Found = '\0';
    for (int B = 0x80; B < 256; ++B)
      if (Table[static_cast<std::size_t>(B)] == Char) {
        Found = static_cast<char>(B);
        break;
      }
    Out.push_back(Found);
    I += Len;
  }
  return Out;
}

struct TOptions : TQuery {
  bool NoPager = false;
  std::string Html;       // the folder of the site to write
  bool Json = false;      // the answer as JSON
  std::string ExportTo;   // the file of --export
  std::string Docset;     // the folder of --docset
  bool Check = false;     // --check[=KINDS] [DIR]
  std::string CheckKinds;
  bool Diff = false;      // --diff OLD NEW
  bool Verbose = false;   // -v
  bool Interactive = false;  // -i
  std::vector<std::string> Operands;
};

TOptions ReadOptions(int Argc, char **Argv) {
  TOptions O;
  enum { OPT_VERSION = 256, OPT_NO_PAGER, OPT_HTML, OPT_JSON, OPT_EXPORT, OPT_DOCSET, OPT_CHECK, OPT_DIFF };
  static const TLongOption Long[] = {
      {"search", true, 's'},  {"list", false, 'l'}, {"category", true, 'c'},
      {"full", false, 'f'},   {"rows", false, 'r'}, {"help", false, 'h'},
      {"version", false, OPT_VERSION}, {"no-pager", false, OPT_NO_PAGER}, {"html", true, OPT_HTML},
      {"json", false, OPT_JSON},      {"export", true, OPT_EXPORT},
      {"docset", true, OPT_DOCSET},
      {"check", true, OPT_CHECK, true}, {"diff", false, OPT_DIFF}, {"verbose", false, 'v'},
      {"interactive", false, 'i'},
      {nullptr, false, 0},
  };
  TOptionReader Reader(Argc, Argv, "s:lc:frhvi", Long);
  bool Full = false, Rows = false;
  for (int C; (C = Reader.Next()) != OPTIONS_END;) {
    std::string Seen = CutForMessage(Reader.Seen());
    const char *Value = Reader.Value();
    switch (C) {
      case 'h':
        WriteAndEnd(USAGE);
      case OPT_VERSION:
        WriteAndEnd("intshow (KARVO) " KARVO_VERSION_STRING "\n");
      case OPT_NO_PAGER:
        O.NoPager = true;
        break;
      case OPT_HTML:
        O.Html = Value;
        if (O.Html.empty()) UsageError("the folder of the site is empty");
        break;
      case OPT_DOCSET:
        O.Docset = Value;
        if (O.Docset.empty()) UsageError("the folder of the docset is empty");
        break;
      case OPT_EXPORT:
        O.ExportTo = Value;
        if (O.ExportTo.empty()) UsageError("the file of the export is empty");
        break;
      case OPT_JSON:
        O.Json = true;
        break;
      case OPT_CHECK:
        O.Check = true;
        O.CheckKinds = Value != nullptr ? Value : "";
        break;
      case OPT_DIFF:
        O.Diff = true;
        break;
      case 'v':
        O.Verbose = true;
        break;
      case 'i':
        O.Interactive = true;
        break;
      case 'l':
        O.List = true;
        break;
      case 'f':
        Full = true;
        break;
      case 'r':
        Rows = true;
        break;
      case 's':
        O.Search = Value;
        O.Filter.SetSearch(ToCodePage(Value));
        if (O.Filter.Words.empty()) UsageError("the search text is empty");
        break;
      case 'c':
        if (std::strlen(Value) != 1) UsageError("a category is one letter: " + CutForMessage(Value));
        O.Filter.Category = Value[0];
        break;
      case OPTION_MISSING_VALUE:
        UsageError("option " + Seen + " needs a value");
      default:
        if (Reader.UnknownShort() != 0) UsageError(std::string("unknown option -") + static_cast<char>(Reader.UnknownShort()));
        UsageError("unknown or ambiguous option " + Seen);
    }
  }
  if (Full && Rows) UsageError("--full and --rows together");
  O.Show = Full ? SHOW_ALL_FULL : Rows ? SHOW_ALL_ROWS : SHOW_BY_RULE;
  std::string Words;
  for (int I = Reader.Operands(); I < Argc; ++I) Words += (Words.empty() ? "" : " ") + std::string(Argv[I]);
  if (O.Interactive && (!O.Docset.empty() || !O.ExportTo.empty() || !O.Html.empty() || O.Check || O.Diff ||
                        O.Json || O.List || Full || Rows || O.Filter.Category != '\0' ||
                        (!Words.empty() && !O.Filter.Words.empty())))
    UsageError("-i takes a reference or a search alone");
  if (!O.Docset.empty()) {
    if (!Words.empty() || O.List || !O.Filter.Search.empty() || !O.Html.empty() || !O.ExportTo.empty())
      UsageError("--docset takes no reference or search");
    return O;
  }
  if (!O.ExportTo.empty()) {
    if (!Words.empty() || O.List || !O.Filter.Search.empty() || !O.Html.empty()) UsageError("--export takes no reference or search");
    return O;
  }
  for (int I = Reader.Operands(); I < Argc; ++I) O.Operands.push_back(Argv[I]);
  if (O.Check || O.Diff) {
    if (O.Check && O.Diff) UsageError("--check and --diff together");
    if (!O.Html.empty() || O.List || !O.Filter.Search.empty()) UsageError("--check and --diff take no other work");
    if (O.Check && O.Operands.size() > 1) UsageError("--check takes one folder at most");
    if (O.Diff && O.Operands.size() != 2) UsageError("--diff takes two folders, the old lists' and the new");
    return O;
  }
  if (!O.Html.empty()) {
    if (!Words.empty() || O.List || !O.Filter.Search.empty()) UsageError("--html takes no reference or search");
    return O;
  }
  if (!Words.empty() && IsCompanionQuery(ToCodePage(Words))) {
    O.Companion = ToCodePage(Words);
  } else if (!Words.empty()) {
    if (!ParseReference(ToCodePage(Words), O.Ref)) UsageError("not a reference: " + CutForMessage(Words));
    O.HaveRef = true;
    if (O.List && O.Show == SHOW_BY_RULE) O.Show = SHOW_ALL_ROWS;
  }
  if (!O.HaveRef && O.Companion.empty() && !O.List && O.Filter.Search.empty() && !O.Interactive)
    UsageError("nothing to look up");
  return O;
}

// A long answer at a terminal goes through a pager, as git's and man's do:
// the one named by INTSHOW_PAGER, else by PAGER, else less -FRX (which
// quits at once when the text fits one screen), when it is there. None
// with --no-pager, when standard output is no terminal, or when the
// variable is empty or names cat.
void StartPager(const TOptions &O) {
  if (O.NoPager || !OutIsTerminal()) return;
  const char *Named = ProcessGetEnv("INTSHOW_PAGER");
  if (Named == nullptr) Named = ProcessGetEnv("PAGER");
  std::string Command = Named != nullptr ? Named : "less -FRX";
  std::size_t B = Command.find_first_not_of(" \t"), E = Command.find_last_not_of(" \t");
  Command = B == std::string::npos ? "" : Command.substr(B, E - B + 1);
  if (Command.empty() || Command == "cat") return;
  PagerStart(Command);  // when it cannot start, the terminal gets the output itself
}

void WriteLine(const std::string &Line) {
  static std::string Out;  // its room is kept from one line to the next
  Out.assign(Line).push_back('\n');
  OutWriteText(Out.data(), Out.size());
}

// The end of the answer: the pager is waited for. What was found but could
// not be shown is no success; a pager that the user quit before the end
// has shown what was wanted.
void EndAnswer() {
  bool Lost = OutLost();
  PagerEnd();
  if (Lost && !PagerStarted()) Fail("the output could not be written");
}

// --html: the site, then the end. A break while it is made leaves the site
// before as it was.
[[noreturn]] void WriteHtml(const std::string &Dir) {
  BreakInstall();
  std::string Why;
  if (!BuildSite(Dir, Why)) Fail(Why == "interrupted" ? "interrupted; the site in " + Dir + " is as it was" : Why);
  OutWriteHost(("intshow: the site is in " + Dir + ", its way in " + Dir + "/index.html\n").c_str());
  if (OutLost()) Fail("the output could not be written");
  ProcessExit(EXIT_FOUND);
}

// --export: the file, then the end. A break while it is made leaves the
// file before as it was.
[[noreturn]] void WriteExport(const std::string &File) {
  BreakInstall();
  std::string Why;
  std::size_t Count = 0;
  if (!Export(File, Count, Why)) Fail(Why == "interrupted" ? "interrupted; " + File + " is as it was" : Why);
  OutWriteHost(("intshow: " + std::to_string(Count) + " records in " + File + "\n").c_str());
  if (OutLost()) Fail("the output could not be written");
  ProcessExit(EXIT_FOUND);
}

// --docset: the docset, then the end. A break while it is made leaves the
// docset before as it was.
[[noreturn]] void WriteDocset(const std::string &Dir) {
  BreakInstall();
  std::string Why;
  std::size_t Rows = 0;
  if (!BuildDocset(Dir, Rows, Why))
    Fail(Why == "interrupted" ? "interrupted; the docset in " + Dir + " is as it was" : Why);
  OutWriteHost(("intshow: the docset is " + Dir + "/" + DOCSET_NAME + ", " + std::to_string(Rows) +
                " rows in its search index\n").c_str());
  if (OutLost()) Fail("the output could not be written");
  ProcessExit(EXIT_FOUND);
}

// --json: the answer as one JSON document, nothing of it on a failure.
[[noreturn]] void ShowJson(const TOptions &O, const char *ListName, const char *IndexName) {
  TJsonQuery Q;
  Q.Ref = O.HaveRef ? &O.Ref : nullptr;
  Q.Companion = O.Companion;
  Q.Words = O.HaveRef ? O.Ref.Text : O.Companion;
  Q.Filter = O.Filter;
  Q.Search = O.Search;
  Q.List = O.List;
  Q.Show = O.Show;
  std::string Out, Why;
  TLookupStatus S = JsonAnswer(Q, ListName, IndexName, Out, Why);
  if (S != LOOKUP_FOUND) Fail(Why, S == LOOKUP_NOTHING ? EXIT_NOTHING : EXIT_TROUBLE);
  StartPager(O);
  OutWriteHost(Out.c_str());
  EndAnswer();
  ProcessExit(EXIT_FOUND);
}

// --check and --diff: the report, then the end with its status.
[[noreturn]] void CheckOrDiff(const TOptions &O) {
  auto Write = [](const std::string &Text, bool Host) {
    if (Host) {
      OutWriteHost(Text.c_str());
    } else {
      OutWriteText(Text.c_str());
    }
  };
  std::string Why;
  std::string Dir = O.Check && !O.Operands.empty() ? O.Operands[0] : "";
  if (O.Json) {
    // The whole document, or nothing of it on a failure.
    std::string Out;
    int Status = O.Check ? RunCheckJson(O.CheckKinds, Dir, Out, Why)
                         : RunDiffJson(O.Operands[0], O.Operands[1], O.Verbose, Out, Why);
    if (Status == EXIT_TROUBLE) Fail(Why);
    OutWriteHost(Out.c_str());
    if (OutLost()) Fail("the output could not be written");
    ProcessExit(Status);
  }
  int Status = O.Check ? RunCheck(O.CheckKinds, Dir, Write, Why)
                       : RunDiff(O.Operands[0], O.Operands[1], O.Verbose, Write, Why);
  if (Status == EXIT_TROUBLE) Fail(Why);
  if (OutLost()) Fail("the output could not be written");
  ProcessExit(Status);
}

// -i: the browser, then the end. Where the terminal cannot show it (a dumb
// one), the usual output instead.
void Interactive(const TOptions &O, const char *ListName, const char *IndexName) {
  if (!InputIsTerminal() || !OutIsTerminal()) Fail("-i needs a terminal: standard input or output is none");
  TBrowseStart Start;
  Start.Reference = O.HaveRef ? O.Ref.Text : O.Companion;
  Start.Search = O.Filter.Words.empty() ? std::string() : ToCodePage(O.Search);
  Start.ListName = ListName;
  Start.IndexName = IndexName;
  const char *NoColour = ProcessGetEnv("NO_COLOR");
  Start.NoColour = NoColour != nullptr && *NoColour != '\0';
  Start.ToList = ToCodePage;
  std::string Why;
  switch (Browse(Start, Why)) {
    case BROWSE_DONE:
      ProcessExit(EXIT_FOUND);
    case BROWSE_NOTHING:
      Fail(Why, EXIT_NOTHING);
    case BROWSE_FAILED:
      Fail(Why);
    case BROWSE_NO_SCREEN:
      break;
  }
  if (Start.Reference.empty() && Start.Search.empty()) Fail(Why + "; give a reference to see its answer");
  std::string Line = "intshow: " + Why + "; the answer follows as usual";
  ConsoleWriteHostLine(Line.data(), Line.size());
}

}  // namespace

int main(int argc, char **argv) {
  ProcessOpenStandardFiles();
  TOptions O = ReadOptions(argc, argv);

  InitDebug(0);
  InitError();
  ErrorViewer = ShowError;
  // Folders named on the command line need no KARVOPATH.
  if (O.Diff || (O.Check && !O.Operands.empty())) CheckOrDiff(O);
  InitPaths(ProcessOwnPath(argv[0]));
  char ListName[INTLIST_NAME_SIZE], IndexName[INTLIST_NAME_SIZE];
  IntListFileName(ListName, INTLIST_LIST_FILE);
  IntListFileName(IndexName, INTLIST_INDEX_FILE);
  if (Error != 0) ShowError();

  if (!O.Html.empty()) WriteHtml(O.Html);
  if (!O.ExportTo.empty()) WriteExport(O.ExportTo);
  if (!O.Docset.empty()) WriteDocset(O.Docset);
  if (O.Check || O.Diff) CheckOrDiff(O);
  if (O.Json) ShowJson(O, ListName, IndexName);
  if (O.Interactive) Interactive(O, ListName, IndexName);

  // Nothing is shown before the whole answer is read from one version of
  // the lists.
  std::string Why;
  bool Started = false;
  TLookupStatus S = AnswerQuery(O, ListName, IndexName, [&O, &Started](const std::string &Line) {
    if (!Started) StartPager(O);
    Started = true;
    WriteLine(Line);
  }, Why);
  if (S != LOOKUP_FOUND) Fail(Why, S == LOOKUP_NOTHING ? EXIT_NOTHING : EXIT_TROUBLE);

  DoneBasic();
  DoneError();
  DoneDebug();
  EndAnswer();
  return EXIT_FOUND;
}
