// Directory search and deletion, relative to an open directory.
//
// A directory is searched in the order the system returns its entries. All
// work is done relative to the open directory, never through path strings,
// and no symbolic link is ever followed.
#ifndef PLATFORM_DIRSEARCH_H
#define PLATFORM_DIRSEARCH_H

#include <cstdint>
#include <string>

// DOS attribute bits.
enum : std::uint8_t {
  FA_RDONLY = 0x01,
  FA_HIDDEN = 0x02,
  FA_SYSTEM = 0x04,
  FA_LABEL = 0x08,
  FA_DIREC = 0x10,
  FA_ARCH = 0x20
};

struct TDirSearch;

// Opens the current directory. Null on failure.
TDirSearch *DirOpenCurrent();

// Why the current directory must not be walked, or null when it may be:
// under Wine, a program whose directory cannot be opened (its path is
// longer than 260 characters) is started in the Windows directory, a place
// the user did not choose.
const char *DirCurrentRefused();

// Opens the sub-directory Name of Parent; a link is never entered. Null on
// failure.
TDirSearch *DirOpenSub(TDirSearch *Parent, const char *Name);

void DirClose(TDirSearch *Dir);

// Starts the search again from the first entry.
void DirRewind(TDirSearch *Dir);

// The next entry's name, or null when there is none left. The name stays
// valid until the next call on Dir.
const char *DirNext(TDirSearch *Dir);

// What the system already told of the last entry returned by DirNext,
// without any look-up of its attributes.
enum TEntryKind { KIND_UNKNOWN, KIND_DIRECTORY, KIND_OTHER };
TEntryKind DirLastKind(TDirSearch *Dir);

// The DOS attribute byte of the entry Name of Dir: 0 when the entry is
// gone. An entry whose attributes cannot be read whole is read-only, so that
// nothing is ever deleted on a guess.
std::uint8_t DirAttributes(TDirSearch *Dir, const char *Name);

// True when the attribute byte of the entry Name of Dir has one of Bits,
// without a look at what the search already told of the entry DirNext gave
// last.
bool DirCarries(TDirSearch *Dir, const char *Name, std::uint8_t Bits);

// Deletes the entry Name of Dir as DOS does: its attributes are read at the
// moment of the deletion, and a read-only entry, a directory and a volume
// label are refused. True on success.
bool DirDelete(TDirSearch *Dir, const char *Name);

// What became of an entry given to DirRemove.
enum TRemoval {
  REMOVAL_DONE,        // deleted (in a trial: it would be)
  REMOVAL_READ_ONLY,   // read-only at the moment of the deletion
  REMOVAL_UNREADABLE,  // its attributes cannot be read whole
  REMOVAL_LABEL,       // a volume label
  REMOVAL_DIRECTORY,   // a directory
  REMOVAL_REFUSED,     // the system refused it (no permission, immutable)
  REMOVAL_ELSEWHERE,   // the name led to something else than the entry found
  REMOVAL_GONE,        // no longer there
  REMOVAL_MOVED,       // Dir is no longer where the walk found it
  REMOVAL_NAME         // a name that this system cannot open
};

// DirDelete, telling why an entry stays. Before anything is deleted, Dir is
// checked to be still where the walk found it, up to the start directory
// (REMOVAL_MOVED when not). With Trial nothing is deleted: every check that
// can be made without deleting is made. Size, when not null, gets the
// entry's size in bytes when it is (or would be) deleted.
TRemoval DirRemove(TDirSearch *Dir, const char *Name, bool Trial, std::uint64_t *Size);

// Why the current directory deserves a question before anything below it is
// deleted: "root" (the root of the file system or of a drive), "mount" (the
// root of a mount), "home" (the user's home folder); null otherwise. Where
// it names one, Shown gets the directory's full path as the system names it.
const char *DirCurrentGuard(std::string &Shown);

#endif
