// INDEX: the interrupt list index, INTLIST/INTERRUPT.IDX below KarvoPath.
#ifndef TOOLBOX_INTLIST_INDEX_H
#define TOOLBOX_INTLIST_INDEX_H

#include "COMMON/TYPES.H"
#include "MECANISM/DISK.H"
#include "PLATFORM/FILESTATE.H"

struct TIntListIDX {
  int32 Position;     // offset in the list of the line after the title
  byte IntNo;
  char FstNumber[5];  // AH (2 characters) or AX (4)
  char SecNumber[5];
  char SecReg[3];
  char Category;
  char Special[6];    // flag word of the title line
  char Title[80];
};

// A record as stored: 105 bytes, little-endian, no gaps.
const int INTLIST_IDX_SIZE = 105;
// The index: the count of its records (signed 32 bits, little-endian), then
// the records.
const int INTLIST_IDX_HEADER_SIZE = 4;
// The count its header holds, and where record N stands.
int32 IntListIDXCount(const byte *Header);
inline long long IntListIDXOffset(int32 N) {
  return INTLIST_IDX_HEADER_SIZE + static_cast<long long>(INTLIST_IDX_SIZE) * N;
}
const int DESCRIPTION_SIZE = 28;

void IntListIDXToBytes(const TIntListIDX &Entry, byte *Bytes);
void IntListIDXFromBytes(const byte *Bytes, TIntListIDX &Entry);
// Ends every text of Entry within its field: a record read from a file
// someone else wrote may lack its NULs.
void EndIntListIDXTexts(TIntListIDX &Entry);

extern int32 IDXEntriesNumber;

// The files of the interrupt list, in the directory INTLIST below
// KarvoPath.
extern const char INTLIST_LIST_FILE[];   // INTERRUPT.LST
extern const char INTLIST_INDEX_FILE[];  // INTERRUPT.IDX
const int INTLIST_NAME_SIZE = 200;

// Name receives "%sINTLIST/%s" with KarvoPath and File, at most
// INTLIST_NAME_SIZE - 1 characters; a name that does not fit is refused,
// never cut: ERR_PATH_TOO_LONG, and Name is empty.
void IntListFileName(char *Name, const char *File);

// Str receives a text of 27 characters (at least 28 bytes).
void BuildIntListIDXDescription(const TIntListIDX &Entry, char *Str);
void InitIDX();
void GetIntListIDX(TIntListIDX &Entry, int32 N);
void DoneIDX();

// Building an index. The new index is written beside the old one, which
// stays as it is until CommitIDX puts the new one in its place in one step.
// Builds of one index are put one after the other: CreateIDX takes the lock
// of the index (the lock file INTERRUPT.LCK beside it, never removed or
// renamed) and CommitIDX or AbandonIDX lets it go; a process that ends
// lets it go too, however it ends. The new index, INTERRUPT.$$$, is only
// ever written, removed or renamed by the build that holds the lock.

// The codes of the list, whose texts the module registers on their first
// use: a list too large for the 32-bit positions of its index, a list that
// is not a regular file (a folder, a device, a FIFO, a link to one of them),
// a list that changed during each of the builds that read it.
const int16 ERR_LIST_TOO_LARGE = 300;  // "Interrupt list of 2 GiB or more: too large for its index"
const int16 ERR_LIST_NOT_PLAIN = 301;  // "The interrupt list is not a regular file"
const int16 ERR_LIST_CHANGED = 302;    // "The interrupt list kept changing while it was read"

// Sets Code, one of the three above, when Error is 0, registering the
// module's message handler on its first use.
void SetIntListError(int16 Code);

// ERR_LIST_NOT_PLAIN when Name stands for anything but a regular file, a
// link followed; a missing list is left to its open to report. Nothing is
// opened, so nothing waits.
void CheckIntListPlain(const char *Name);

// Opens the list Name for a build, as a text file, and gives the state of
// the file opened (see PLATFORM/FILESTATE.H), to be compared with its state
// after the scan. Null, with Error set and nothing left open, when it
// cannot be opened (ERR_DISK_OPEN) or is not a regular file
// (ERR_LIST_NOT_PLAIN): the open never waits, not even for a FIFO.
TDisk *OpenIntList(char *Name, TFileState &State);

// The list's positions must fit the index's signed 32-bit ones: a list of
// 2 GiB or more sets ERR_LIST_TOO_LARGE ("Interrupt list of 2 GiB or more:
// too large for its index"), registering the module's message handler on
// its first use. Nothing else changes.
void CheckIntListSize(TDisk &List);

// Called once when another build holds the lock, before waiting for it.
typedef void (*PWaiting)();

// Takes the lock of the index, waiting for another build to end; a build
// takes it before it reads the list, so that it builds from the list as it
// is once its turn has come. ERR_DISK_OPEN when it cannot be had (then
// nothing is held). Without a lock, CreateIDX takes it.
void LockIDX(PWaiting Waiting = nullptr);

// Takes the lock when it is not held yet, removes what a build
// that did not finish left (only a plain file: a link or a folder stays,
// and the build then fails), creates the new index exclusively and never
// through a link, and reserves the place of its count (which reads 0). Null,
// with Error set, nothing left behind and the lock let go, when it failed.
TDisk *CreateIDX(PWaiting Waiting = nullptr);

// Writes Count in its place, has the new index stored on the device, closes
// it (deleting FileIDX) and puts it in the place of the old index, whose
// permissions it takes. On a failure Error tells which (ERR_DISK_CREATE when
// it could not take the old one's place), the new index is removed and the
// old one is left as it was. The lock is let go either way.
void CommitIDX(TDisk *FileIDX, int32 Count);

// Closes and removes the new index (deleting FileIDX) and lets the lock go,
// whatever Error holds, which keeps its value.
void AbandonIDX(TDisk *FileIDX);

// The same, but the lock stays held: the build starts again with CreateIDX
// (from a list that changed while it was read).
void DropIDX(TDisk *FileIDX);

#endif
