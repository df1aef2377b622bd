// ERROR: the pending error code, the message handlers, the fatal error
// screen and the allocation wrappers.
#ifndef COMMON_ERROR_H
#define COMMON_ERROR_H

#include "COMMON/TYPES.H"

// The error codes and who raises them.
const int16 ERR_NO_MEMORY = 100;     // SafeMAlloc
const int16 ERR_DISK_OPEN = 110;     // TDisk
const int16 ERR_DISK_CREATE = 111;   // the index, when it cannot take its place
const int16 ERR_DISK_READ = 112;     // TDisk
const int16 ERR_DISK_WRITE = 113;    // TDisk
const int16 ERR_DISK_CLOSE = 114;    // TDisk
const int16 ERR_DISK_SEEK = 115;     // TDisk
const int16 ERR_DISK_EOF = 116;      // TDisk
const int16 ERR_LINE_TOO_LONG = 117;
const int16 ERR_NO_MORE_HANDLERS = 118;  // AddErrorHandler
const int16 ERR_NO_KARVOPATH = 200;  // InitBasic
const int16 ERR_PATH_TOO_LONG = 201; // InitBasic, and the names formed from KarvoPath

// Screen attributes: background colour in the high nibble, characters in
// the low one.
const int ATTR_NORMAL = 0x07;  // light grey on black
const int ATTR_BANNER = 0x1F;  // bright white on blue
const int ATTR_FATAL = 0x4C;   // light red on red

typedef void (*PErrorViewer)(void);
typedef boolean (*PErrorHandler)(char *Message);

extern int16 Error;
extern PErrorViewer ErrorViewer;

const int MAX_ERROR_HANDLERS = 50;
const int ERROR_MESSAGE_SIZE = 100;

void InitError();
void DoneError();

// A block of at most 64 KiB - 1 bytes; null with ERR_NO_MEMORY when refused.
void *SafeMAlloc(int32 Size);

// Frees *Block and sets it to null; a null pointer is left alone.
void SafeFreeBlock(void **Block);
template <typename T>
inline void SafeFree(T **Block) {
  void *P = *Block;
  SafeFreeBlock(&P);
  *Block = static_cast<T *>(P);
}

void AddErrorHandler(PErrorHandler ErrorHandler);
void GetErrorMessage(char *Message);
void FatalError();

#endif
