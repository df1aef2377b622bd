// Folders that a program writes whole and puts in place in one step (the
// offline site): the few calls on folders and whole files that it needs, by
// host names (see DOSNAME.H for DOS names). Nothing here follows a link at
// the last component of a name, but TreeFullName.
#ifndef PLATFORM_TREE_H
#define PLATFORM_TREE_H

#include <string>
#include <vector>

#include "PLATFORM/FILEOPS.H"

// Name as an absolute name, every link, "." and ".." of its folders
// resolved; the last component is resolved too when it is a link to a
// folder. False when the folder it stands in does not exist.
bool TreeFullName(const std::string &Name, std::string &Full);

// The folder of Name and its last component ("/a/b" gives "/a" and "b").
void TreeSplit(const std::string &Name, std::string &Folder, std::string &Last);

enum TTreeKind { TREE_NONE, TREE_FILE, TREE_FOLDER, TREE_OTHER };  // TREE_OTHER: a link, a device...
TTreeKind TreeKind(const std::string &Name);

// Makes the folder Name (one level). False when it cannot be made or
// something of that name exists.
bool TreeMakeFolder(const std::string &Name);

// Writes Bytes into the new file Name (refused when anything of that name
// exists), has the system store them on the device and closes it. False on
// any failure; a file that was begun is then removed.
bool TreeWriteFile(const std::string &Name, const std::string &Bytes);
// The same with the Size bytes at Bytes.
bool TreeWriteFile(const std::string &Name, const char *Bytes, std::size_t Size);

// Reads the regular file Name whole, at most Max bytes. False when it is
// missing, no regular file, larger or unreadable.
bool TreeReadFile(const std::string &Name, std::string &Bytes, std::size_t Max);

// The names in the folder Name, "." and ".." left out, in no given order.
bool TreeList(const std::string &Name, std::vector<std::string> &Names);

// Removes the file or link Name (never a folder); true when nothing of that
// name is left.
bool TreeRemoveFile(const std::string &Name);
// Removes the empty folder Name.
bool TreeRemoveFolder(const std::string &Name);

// Gives From the name To, in one step; To must not exist.
bool TreeRename(const std::string &From, const std::string &To);

// Gives From the name To in one step, replacing the file (or link) To when
// there is one, never following it: a reader sees the old file or the new
// one. False, and To as it was, when it cannot.
bool TreeReplace(const std::string &From, const std::string &To);

// Exchanges the folders A and B in one step: a reader sees one or the
// other under each name, never none. False, and nothing changed, when the
// system cannot (TREE_EXCHANGE_SUPPORTED tells whether it ever can).
bool TreeExchange(const std::string &A, const std::string &B);
extern const bool TREE_EXCHANGE_SUPPORTED;

// Puts the complete folder New in the place of Root in one step where the
// system exchanges folders, else in two renames through Aside (Root to
// Aside, New to Root; undone when the second fails). Earlier receives where
// the folder that was Root now is (empty when there was none). False, and
// Root as it was, when it could not be done.
bool TreeSwitch(const std::string &New, const std::string &Root, const std::string &Aside, std::string &Earlier);

// Has the system store the entries of the folder Name (after renames).
bool TreeSyncFolder(const std::string &Name);

// The lock on the lock file Name, a host name: what FileLock does for a DOS
// name (created when missing and readable by all, never through a link or
// a file of several names, never removed; Waiting called once before a
// wait).
TFileLock TreeLock(const std::string &Name, void (*Waiting)());

#endif
