// DISK: the disk file. Every failure is recorded in Error, and while Error
// is set every operation but Open and Position does nothing.
#ifndef MECANISM_DISK_H
#define MECANISM_DISK_H

#include "COMMON/TYPES.H"
#include "PLATFORM/STREAM.H"

const int16 DISK_WRITE = 1;
const int16 DISK_READ = 2;
const int16 DISK_TEXT = 4;

class TDisk {
 public:
  TStream *FileHandle;
  int16 LastRead;

  TDisk() : FileHandle(nullptr), LastRead(0), Held(false) {}
  TDisk(char *Name, int16 Acces) : FileHandle(nullptr), LastRead(0), Held(false) {
    TDisk::Open(Name, Acces);
  }
  virtual ~TDisk() { TDisk::Close(); }

  virtual void Close();
  virtual void Open(char *Name, int16 Acces);
  virtual void Read(void *Buffer, int16 Size);
  virtual int32 Seek(int32 Depl, signed char Mode);
  virtual void Write(const void *Buffer, int16 Size);
  virtual int32 Position();
  void ReadLn(char *Buffer, int16 MaxLength);
  void WriteLn(const char *Buffer);
  // Passes over the lines that ReadLn(..., MaxLength) would give next as
  // long as they do not begin with First: the next ReadLn gives the first
  // that does. A failure shows at that ReadLn.
  void SkipLines(char First, int16 MaxLength);
  // Writes out what the stream holds and has the system store it on the
  // device: ERR_DISK_WRITE when it cannot.
  void Sync();

 private:
  bool Held;  // FileHandle is a stream this object owns
};

#endif
