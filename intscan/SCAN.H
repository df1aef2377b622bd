// The scan of the interrupt list: from list lines to index records.
#ifndef INTSCAN_SCAN_H
#define INTSCAN_SCAN_H

#include "COMMON/TYPES.H"
#include "MECANISM/DISK.H"
#include "TOOLBOX/INTLIST/INDEX.H"
#include "TOOLBOX/INTLIST/INTLIST.H"

// Shows an entry's row: its description, " - " and its title, at most 79
// characters, then "\r".
typedef void (*PShowRow)(const char *Row);

// Reads the list and appends one record a entry to the index, handing each
// entry's row to ShowRow, until a read or a write fails (Error then tells
// which: ERR_DISK_EOF at the end of the list). With a Limit of 0 or more,
// the size of the list when it was opened, the scan also stops, Error 0,
// at an entry that lies past it: the list grew while it was read, and
// reading on would not end while it grows. False then, else true.
bool ScanList(TDisk &File, TDisk &FileIDX, int32 &NEntries, PShowRow ShowRow, long long Limit = -1);

#endif
