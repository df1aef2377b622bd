// Whole files by DOS name (see DOSNAME.H): removal, atomic replacement, and
// the lock that puts the processes that change one file one after another.
#ifndef PLATFORM_FILEOPS_H
#define PLATFORM_FILEOPS_H

#include <cstdint>

#include "PLATFORM/FILESTATE.H"

// The size of the file Name in bytes and the time of its last change, in
// nanoseconds of the system's clock. False when there is no such file.
bool FileStamp(const char *Name, long long &Size, long long &Changed);

// The state of what the name Name stands for, a link followed (see
// FILESTATE.H). False when there is nothing of that name.
bool FileState(const char *Name, TFileState &State);

// True when Name stands for a regular file, a link followed: false for a
// folder, a device, a FIFO, a socket, a link to one of them, or nothing.
// It opens nothing, so it never waits.
bool FileIsRegular(const char *Name);

// Removes the file Name. False when there was none or it could not go.
bool FileRemove(const char *Name);

// Removes Name only when it is a plain file; a link (of any kind), a folder
// or a device stays where it is. True when no file of that name is left.
bool FileRemovePlain(const char *Name);

// Puts the file From in the place of To in one step: a reader sees the old
// To or the new one, never a mix or none, and after a power cut it finds
// one of them whole. The new To keeps what the old one had of permissions:
// its permission bits, and its owner and group where the process may set
// them (POSIX); its attributes and access control list (Windows). To is
// created under its 8.3 name when it does not exist. False, and nothing
// changed, on failure.
bool FileReplace(const char *From, const char *To);

// An exclusive lock on a lock file, held until FileUnlock or the end of the
// process, however it ends.
typedef std::intptr_t TFileLock;
const TFileLock NO_FILE_LOCK = -1;

// Opens the lock file Name, created empty when it is missing, and takes its
// exclusive lock; it is never opened through a link, nor when it has more
// than one name (a hard link). When another process holds it, Waiting (when
// given) is called once, then the lock is waited for. The lock file is never
// removed or renamed, so that every process locks the same file.
// NO_FILE_LOCK when it cannot be opened or locked.
TFileLock FileLock(const char *Name, void (*Waiting)());

// Lets the lock go and closes the lock file.
void FileUnlock(TFileLock Lock);

#endif
