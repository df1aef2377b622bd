// The parts of a DOS name, for the implementations of DOSNAME.H.
#ifndef PLATFORM_DOSPARTS_H
#define PLATFORM_DOSPARTS_H

#include <string>
#include <vector>

inline bool IsDosSeparator(char C) { return C == '/' || C == '\\'; }

// True when Component has more than 8 characters before its first dot or
// more than 3 after it ("." and ".." never).
bool DosLongerThan83(const std::string &Component);

// The components of Name (empty ones dropped, "\" and "/" alike); true when
// Name ends with a separator.
bool DosComponents(const char *Name, std::vector<std::string> &Components);

// The folder kept by DosSetExactFolder: when Name begins with its DOS name,
// Host receives the host folder (ending in the host's separator), Rest the
// rest of Name, and the result is true.
bool DosUnderExactFolder(const char *Name, std::string &Host, const char *&Rest);

// Keeps (or, with null Dos, forgets) the folder; the system's own
// DosSetExactFolder tests it first.
void DosKeepExactFolder(const char *Dos, const std::string &Host);

// Changes whenever the kept folder changes.
unsigned DosExactFolderGeneration();

#endif
