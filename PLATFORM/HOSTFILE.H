// Files of the host system, by handle: what the buffered streams of
// STREAM.H stand on. Names are host names, as DosNameToHost gives them.
#ifndef PLATFORM_HOSTFILE_H
#define PLATFORM_HOSTFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "PLATFORM/FILESTATE.H"

typedef std::intptr_t THostFile;
const THostFile NO_HOST_FILE = -1;

enum THostMode {
  HOST_READ,    // an existing file, for reading
  HOST_CREATE,  // for writing: created, or emptied when it exists
  HOST_APPEND,  // for reading and writing at the end: created when missing
  HOST_NEW      // for writing: created, refused when the name exists in any form (a link too)
};

// Opens HostName; a directory is refused. With NoLink a link at the last
// component of the name is refused instead of followed (HOST_NEW never
// follows one), and so is a file of more than one name (a hard link): a
// file that is written in place or emptied is only ever the file of that
// name; a file to be emptied is emptied only once it passed that test.
// HOST_READ never waits in the open (a FIFO without a writer opens at
// once). NO_HOST_FILE on failure.
THostFile HostOpen(const std::string &HostName, THostMode Mode, bool NoLink = false);

// The number of bytes read: 0 at the end of the file, -1 on failure.
long HostRead(THostFile File, void *Buffer, std::size_t Size);

// The number of bytes written (at least 1), -1 on failure.
long HostWrite(THostFile File, const void *Buffer, std::size_t Size);

// Moves to Offset from the start of the file.
bool HostSeek(THostFile File, long long Offset);

bool HostSize(THostFile File, long long &Size);

// The state of the open file: its kind, identity, names, size and times.
bool HostState(THostFile File, TFileState &State);

// Has the system store what was written on the device.
bool HostSync(THostFile File);

bool HostClose(THostFile File);

#endif
