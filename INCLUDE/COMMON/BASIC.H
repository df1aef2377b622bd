// BASIC: system paths, banner and small utilities.
#ifndef COMMON_BASIC_H
#define COMMON_BASIC_H

#include "COMMON/TYPES.H"

const int PATH_BLOCK_SIZE = 300;

extern char *KarvoPath;
extern char *AppPath;
extern const char *KarvoVer;
extern byte inPointChar;

void InitBasic(const char *Arg);
// The first half of InitBasic, for a program without a banner: the handler,
// KarvoPath and AppPath. False when ErrorViewer was called (and returned).
bool InitPaths(const char *Arg);
void DoneBasic();

void ToAntiSlash(char *S);
void ToSlash(char *S);
void GetCurDir(char *S);
int16 Random(int16 Max);
int32 GetTime();
// Clock ticks (18.2 a second) in hundredths of a second.
int32 TicksToHundredths(long Ticks);
void Delay(int32 NCentSeconds);

// Each tab of Str becomes TabLength blanks. StrSize is the size of the
// caller's buffer: the result is cut to fit it and the 500-byte work buffer.
// A TabLength outside 0 to 10 leaves the text as it is.
void RemoveTABS(char *Str, int16 TabLength, int StrSize);

#endif
