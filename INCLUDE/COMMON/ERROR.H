// ERROR: the pending error code, the message handlers, the fatal error
// screen and the allocation wrappers.
#ifndef COMMON_ERROR_H
#define COMMON_ERROR_H

#include "COMMON/TYPES.H"

typedef void (*PErrorViewer)(void);
typedef boolean (*PErrorHandler)(char *Message);

extern int16 Error;
extern PErrorViewer ErrorViewer;

const int MAX_ERROR_HANDLERS = 50;
const int ERROR_MESSAGE_SIZE = 100;

void InitError();
void DoneError();

// A block of at most 64 KiB - 1 bytes; null with Error 100 when refused.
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
