// idxlist: lists the entries of the index that intscan built, through the
// index access of the toolbox.
#include "COMMON/BASIC.H"
#include "COMMON/DEBUG.H"
#include "COMMON/ERROR.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"
#include "TOOLBOX/INTLIST/INDEX.H"

int main(int, char **argv) {
  InitDebug(0);
  InitError();
  InitBasic(ProcessOwnPath(argv[0]));
  InitIDX();
  FatalError();
  OutPrintf("\n%ld entries in the index\n\n", static_cast<long>(IDXEntriesNumber));
  for (int32 N = 0; N < IDXEntriesNumber; ++N) {
    TIntListIDX Entry;
    GetIntListIDX(Entry, N);
    FatalError();
    char Description[DESCRIPTION_SIZE];
    BuildIntListIDXDescription(Entry, Description);
    OutPrintf("%6ld  %c %-5s %s- %s\n", static_cast<long>(Entry.Position), Entry.Category ? Entry.Category : ' ',
              Entry.Special, Description, Entry.Title);
  }
  DoneIDX();
  DoneBasic();
  DoneError();
  DoneDebug();
  return 0;
}
