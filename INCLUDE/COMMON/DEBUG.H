// DEBUG: the optional debug log C:/DEBUG.TXT.
#ifndef COMMON_DEBUG_H
#define COMMON_DEBUG_H

#include "COMMON/TYPES.H"
#include "PLATFORM/STREAM.H"

extern byte ModeDebug;
extern TStream *FileDebug;

void InitDebug(byte Mode);
void Debug(const char *Format, ...) __attribute__((format(printf, 1, 2)));
void DoneDebug();

#endif
