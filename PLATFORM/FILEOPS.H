// Whole files by DOS name (see DOSNAME.H): removal and atomic replacement.
#ifndef PLATFORM_FILEOPS_H
#define PLATFORM_FILEOPS_H

// The size of the file Name in bytes and the time of its last change, in
// nanoseconds of the system's clock. False when there is no such file.
bool FileStamp(const char *Name, long long &Size, long long &Changed);

// Removes the file Name. False when there was none or it could not go.
bool FileRemove(const char *Name);

// Puts the file From in the place of To in one step: a reader sees the old
// To or the new one, never a mix or none, and after a power cut it finds
// one of them whole. To is created under its 8.3 name when it does not
// exist. False, and nothing changed, on failure.
bool FileReplace(const char *From, const char *To);

#endif
