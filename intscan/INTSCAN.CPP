// intscan: builds the index of the interrupt list.
#include <cstdint>
#include <cstring>

#include "COMMON/BASIC.H"
#include "COMMON/DEBUG.H"
#include "COMMON/ERROR.H"
#include "COMMON/VERSION.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"
#include "PLATFORM/STREAM.H"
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

// How many times a build reads the list: a list that changed while it was
// read is read again, a list that never stays still is given up.
const int MAX_READS = 3;

// The records of a scan, summed up as they go by (FNV-1a), on their way to
// the index when there is one.
class TRecordSum : public TDisk {
 public:
  explicit TRecordSum(TDisk *Index) : To(Index) {}
  std::uint64_t Sum = 14695981039346656037ULL;
  void Write(const void *Buffer, int16 Size) override {
    if (Error != 0) return;
    const unsigned char *B = static_cast<const unsigned char *>(Buffer);
    for (int16 I = 0; I < Size; ++I) Sum = (Sum ^ B[I]) * 1099511628211ULL;
    if (To != nullptr) To->Write(Buffer, Size);
  }

 private:
  TDisk *To;
};

void NoRow(const char *) {}

// A list changed so recently is read a second time after this pause: a
// writer still at work on it (one that emptied it and writes it block by
// block) shows meanwhile.
const int SETTLE_MS = 50;

// Whether the index just built is the index of one version of the list:
// the list read from Before to the end of the scan is still the file of its
// name, of the same identity, size and times. When its last change is not
// older than the new index (Birth, made before the list was opened), a
// change during the scan could have left the times as they were (they are
// kept at the pace of the system's clock tick): the list is then scanned a
// second time, after a pause, and must give the same records.
bool ListStayedTheSame(TDisk &List, char *Name, const TFileState &Before, const TFileState *Birth,
                       const TRecordSum &Scanned, int32 NEntries) {
  TFileState Now, Named;
  if (!StreamState(List.FileHandle, Now) || !SameFileState(Before, Now)) return false;
  if (!FileState(Name, Named) || !SameFileState(Before, Named)) return false;
  if (Birth != nullptr && Before.Changed < Birth->Modified && Before.Modified < Birth->Modified) return true;
  ProcessSleep(SETTLE_MS);
  TRecordSum Again(nullptr);
  int32 Count = 0;
  List.Seek(0, 0);
  bool Within = ScanList(List, Again, Count, NoRow, Before.Size);
  if (Error != ERR_DISK_EOF) return false;  // a failed read shows when the list is read again
  Error = 0;
  return Within && Count == NEntries && Again.Sum == Scanned.Sum && StreamState(List.FileHandle, Now) &&
         SameFileState(Before, Now);
}

}  // namespace

int main(int argc, char **argv) {
  ProcessOpenStandardFiles();  // no file the program opens takes the place of a closed output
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

  // Only a regular file is read: a device, a FIFO or a folder never ends or
  // never answers. Refused before the lock, which it would hold meanwhile.
  CheckIntListPlain(FileName);
  FatalError();

  // Builds of one index go one after the other, each from the list as it
  // is when its turn comes: another build is waited for before the list is
  // read. The lock goes with the process, however it ends.
  LockIDX(SayWaiting);
  FatalError();
  Progress.Paced = OutIsTerminal();
  for (int Read = 1;; ++Read) {
    // The new index is built beside the old one, which stays until the new
    // one is complete. It is made before the list is opened: its time tells
    // whether a change of the list can be told by the list's times alone.
    TDisk *FileIDX = CreateIDX();
    FatalError();
    TFileState Birth;
    bool HasBirth = StreamState(FileIDX->FileHandle, Birth);
    TFileState Before;
    TDisk *File = OpenIntList(FileName, Before);
    if (File != nullptr) CheckIntListSize(*File);  // its positions must fit the index's
    if (Error != 0) {
      delete File;
      AbandonIDX(FileIDX);
      FatalError();
    }

    NEntries = 0;
    TRecordSum Records(FileIDX);
    bool Within = ScanList(*File, Records, NEntries, ShowRow, Before.Size);
    ShowLastRow();
    // The end of the list is the normal way out; a failed read or write is not.
    if (Within && Error != ERR_DISK_EOF) {
      delete File;
      AbandonIDX(FileIDX);
      FatalError();
    }
    Error = 0;
    bool Same = Within && ListStayedTheSame(*File, FileName, Before, HasBirth ? &Birth : nullptr, Records, NEntries);
    if (Error != 0) {
      delete File;
      AbandonIDX(FileIDX);
      FatalError();
    }
    // The list is closed, and its close checked, before the new index takes
    // the old one's place: a failed run never leaves a new index behind.
    delete File;
    if (Error != 0) {
      AbandonIDX(FileIDX);
      FatalError();
    }
    if (Same) {
      CommitIDX(FileIDX, NEntries);
      FatalError();
      break;
    }
    // An index of two versions of the list is never put in place.
    if (Read == MAX_READS) {
      AbandonIDX(FileIDX);
      SetIntListError(ERR_LIST_CHANGED);
      FatalError();
    }
    DropIDX(FileIDX);
    clreol();
    OutPrintf("The interrupt list changed while it was read: reading it again...\n\n");
  }

  clreol();
  OutPrintf("Index build successfully. %ld entries found\n\n", static_cast<long>(NEntries));
  DoneBasic();
  DoneError();
  DoneDebug();
  return 0;
}
