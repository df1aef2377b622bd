// intscan: builds the index of the interrupt list.
#include <cstring>

#include "COMMON/BASIC.H"
#include "COMMON/DEBUG.H"
#include "COMMON/ERROR.H"
#include "COMMON/VERSION.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"
#include "SCAN.H"
#include "TOOLBOX/INTLIST/INDEX.H"

namespace {

// The progress row. On a terminal it is drawn at the pace a person can see
// it, at most once a clock tick, each row over the one before, and the last
// entry's row always comes before the final message; anywhere else (a file,
// a pipe) every row is written, as a line of its own.
struct TProgress {
  bool Paced = false;
  long LastTick = -1;
  bool Waiting = false;  // a row not drawn yet
  char Row[LINE_SIZE];
};

TProgress Progress;

void DrawRow(const char *Row) {
  clreol();
  OutWriteText(Row);
}

void ShowRow(const char *Row) {
  if (!Progress.Paced) {
    std::strcpy(Progress.Row, Row);
    std::size_t End = std::strlen(Progress.Row);
    if (End > 0 && Progress.Row[End - 1] == '\r') Progress.Row[End - 1] = '\n';
    DrawRow(Progress.Row);
    return;
  }
  long Tick = ProcessClockTicks();
  if (Tick != Progress.LastTick) {
    Progress.LastTick = Tick;
    Progress.Waiting = false;
    DrawRow(Row);
    return;
  }
  std::strcpy(Progress.Row, Row);
  Progress.Waiting = true;
}

void ShowLastRow() {
  if (Progress.Waiting) DrawRow(Progress.Row);
  Progress.Waiting = false;
}

const char USAGE[] =
    "Usage: intscan [--help | --version]\n"
    "Builds the index of the interrupt list: reads INTLIST/INTERRUPT.LST below the\n"
    "folder named by KARVOPATH and writes its index, INTLIST/INTERRUPT.IDX, beside it.\n"
    "The old index is replaced only once the new one is complete.\n"
    "\n"
    "      --help      this text\n"
    "      --version   the version\n"
    "\n"
    "Any other argument is ignored. Exit status: 0 the index was built, 1 a fatal\n"
    "error (shown on the console).\n";

// --help and --version answer on standard output and build nothing.
int Answer(const char *Text) {
  OutWriteText(Text);
  if (!OutLost()) return 0;
  const char Message[] = "intscan: the output could not be written";
  ConsoleWriteHostLine(Message, sizeof Message - 1);
  return 1;
}

// Another build of the same index holds its lock: this one says that it
// waits, before it does.
void SayWaiting() {
  OutPrintf("Waiting for another build of this index to end...\n\n");
  OutFlush();
}

}  // namespace

int main(int argc, char **argv) {
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--help") == 0) return Answer(USAGE);
    if (std::strcmp(argv[I], "--version") == 0) return Answer("intscan (KARVO) " KARVO_VERSION_STRING "\n");
  }
  ProcessIgnoreOutputSignals();  // output that cannot be shown never costs the index
  int32 NEntries = 0;
  InitDebug(1);
  Debug("Initialisation...\n");
  InitError();
  InitBasic(ProcessOwnPath(argv[0]));

  char FileName[INTLIST_NAME_SIZE];
  char IndexName[INTLIST_NAME_SIZE];
  IntListFileName(FileName, INTLIST_LIST_FILE);
  IntListFileName(IndexName, INTLIST_INDEX_FILE);
  FatalError();  // a name is refused, never cut

  OutPrintf("\n\nBuilding the Intlist Index...\n\n");
  OutPrintf("IntList File  : ");
  OutWriteHost(FileName);
  OutPrintf("\nIntList Index : ");
  OutWriteHost(IndexName);
  OutPrintf("\n\n");

  // Builds of one index go one after the other, each from the list as it
  // is when its turn comes: another build is waited for before the list is
  // read. The lock goes with the process, however it ends.
  LockIDX(SayWaiting);
  FatalError();
  TDisk *File = new TDisk(FileName, DISK_READ | DISK_TEXT);
  FatalError();
  CheckIntListSize(*File);  // its positions must fit the index's
  FatalError();
  // The new index is built beside the old one, which stays until the new
  // one is complete.
  TDisk *FileIDX = CreateIDX();
  FatalError();

  Progress.Paced = OutIsTerminal();
  ScanList(*File, *FileIDX, NEntries, ShowRow);
  ShowLastRow();
  // The end of the list is the normal way out; a failed read or write is not.
  if (Error != ERR_DISK_EOF) {
    AbandonIDX(FileIDX);
    FatalError();
  }
  Error = 0;
  CheckIntListSize(*File);  // a list that grew meanwhile
  // The list is closed, and its close checked, before the new index takes
  // the old one's place: a failed run never leaves a new index behind.
  if (Error == 0) delete File;
  if (Error != 0) {
    AbandonIDX(FileIDX);
    FatalError();
  }

  CommitIDX(FileIDX, NEntries);
  FatalError();

  clreol();
  OutPrintf("Index build successfully. %ld entries found\n\n", static_cast<long>(NEntries));
  DoneBasic();
  DoneError();
  DoneDebug();
  return 0;
}
