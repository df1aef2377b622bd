// DOS file names on the host file system.
//
// "\" and "/" both separate. Each component is found without regard to case
// (an exact match first); a component longer than 8.3 is looked up by its 8.3
// cut first, then as given, and a new file is created under its 8.3 cut.
// "X:" at the start names drive X, the folder drive_x under KARVO_DRIVES (by
// default ~/.karvo); the drive root is created on first use.
#ifndef PLATFORM_DOSNAME_H
#define PLATFORM_DOSNAME_H

#include <string>

// Gives the host path for Name. With ForCreate, a last component that does
// not exist is given in its 8.3 cut. False when the name cannot be mapped
// (a drive without a home or drive folder).
bool DosNameToHost(const char *Name, bool ForCreate, std::string &Host);

// The folder the user named for the system's files (KARVOPATH), taken as it
// is: a name that begins with Dos (a DOS folder name, ending in a separator)
// is found below the host folder Host, and only the rest of the name goes
// through the DOS rules. Kept only when Host is an existing folder named
// exactly so (on POSIX not a drive name "X:..."); false otherwise, and names
// below Dos then go through the DOS rules from their start. A null Dos
// forgets the folder.
bool DosSetExactFolder(const char *Dos, const char *Host);

// The 8.3 cut of one component: base to 8 characters, extension to 3.
std::string DosCut83(const std::string &Component);

// The host's own separator, the one a name is given to the system with.
#ifdef _WIN32
constexpr char HOST_SEPARATOR = '\\';
#else
constexpr char HOST_SEPARATOR = '/';
#endif

#endif
