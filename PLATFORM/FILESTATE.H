// What the system tells of one file: its kind, its identity, its number of
// names, its size and times. Two states of the same file that differ in any
// of identity, size or times tell that the file changed between them.
#ifndef PLATFORM_FILESTATE_H
#define PLATFORM_FILESTATE_H

struct TFileState {
  bool Regular = false;         // a plain file: not a folder, device, FIFO, socket
  unsigned long long Device = 0;  // the file system (Windows: the volume's serial number)
  unsigned long long Inode = 0;   // the file within it (Windows: the file index)
  unsigned long Links = 0;      // the names it has (hard links)
  long long Size = 0;           // bytes
  long long Modified = 0;       // last change of the content, nanoseconds of the system's clock
  long long Changed = 0;        // last change of the content or of what the system keeps of it
                                // (POSIX ctime, Windows ChangeTime): no program can set it back
};

// The same file, of the same size and with the same times.
inline bool SameFileState(const TFileState &A, const TFileState &B) {
  return A.Device == B.Device && A.Inode == B.Inode && A.Size == B.Size && A.Modified == B.Modified &&
         A.Changed == B.Changed;
}

// The same file, whatever its size and times.
inline bool SameFile(const TFileState &A, const TFileState &B) {
  return A.Device == B.Device && A.Inode == B.Inode;
}

#endif
