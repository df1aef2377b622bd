#include "COMMON/ERROR.H"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"

int16 Error = 0;
PErrorViewer ErrorViewer = nullptr;

namespace {

PErrorHandler ErrorHandlers[MAX_ERROR_HANDLERS];
int16 NbErrorHandlers = 0;

const char *const Messages[10] = {
    "Out of Memory",
    "Impossible to open a disk file",
    "Impossible to create a disk file",
    "Impossible to read in a disk file",
    "Impossible to write in a disk file",
    "Impossible to close a disk file",
    "Impossible to seek in a disk file",
    "Found unexpected End Of File",
    "Line Too long in a disk file",
    "Programmer: No more error handlers",
};

boolean ErrorMessages(char *Message) {
  int MessageNo;
  if (Error == ERR_NO_MEMORY) MessageNo = 0;
  else if (Error >= ERR_DISK_OPEN && Error <= ERR_NO_MORE_HANDLERS) MessageNo = Error - ERR_DISK_OPEN + 1;
  else return FALSE;
  std::strcpy(Message, Messages[MessageNo]);
  return TRUE;
}

}  // namespace

void InitError() {
  Error = 0;
  ErrorHandlers[0] = ErrorMessages;
  NbErrorHandlers = 1;
  ErrorViewer = FatalError;
}

void DoneError() {}

void *SafeMAlloc(int32 Size) {
  // The heap hands out blocks below 64 KiB only.
  void *Block = (Size >= 0 && Size < 65536) ? std::malloc(Size == 0 ? 1 : static_cast<std::size_t>(Size))
                                            : nullptr;
  if (Block == nullptr) Error = ERR_NO_MEMORY;
  return Block;
}

void SafeFreeBlock(void **Block) {
  if (*Block == nullptr) return;
  std::free(*Block);
  *Block = nullptr;
}

void AddErrorHandler(PErrorHandler ErrorHandler) {
  if (NbErrorHandlers == MAX_ERROR_HANDLERS) {
    Error = ERR_NO_MORE_HANDLERS;
    if (ErrorViewer != nullptr) ErrorViewer();
    return;
  }
  ErrorHandlers[NbErrorHandlers++] = ErrorHandler;
}

void GetErrorMessage(char *Message) {
  for (int I = 0; I < NbErrorHandlers; ++I)
    if (ErrorHandlers[I](Message) != FALSE) return;
  std::snprintf(Message, ERROR_MESSAGE_SIZE, "Unknown Error n\xF8%d", Error);
}

void FatalError() {
  if (Error == 0) return;
  char Message[ERROR_MESSAGE_SIZE];
  GetErrorMessage(Message);
  OutFlush();  // what was printed comes before the screen
  textmode(3);
  textattr(ATTR_FATAL);
  clreol();
  cprintf("Fatal system error\r\n");
  clreol();
  cprintf("%s\r\n", Message);
  textattr(ATTR_NORMAL);
  cprintf("\r\n\r\n");
  ProcessImmediateExit(1);
}
