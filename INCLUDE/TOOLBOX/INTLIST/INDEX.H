// INDEX: the interrupt list index, INTLIST/INTERRUPT.IDX below KarvoPath.
#ifndef TOOLBOX_INTLIST_INDEX_H
#define TOOLBOX_INTLIST_INDEX_H

#include "COMMON/TYPES.H"

struct TIntListIDX {
  int32 Position;     // offset in the list of the line after the title
  byte IntNo;
  char FstNumber[5];  // AH (2 characters) or AX (4)
  char SecNumber[5];
  char SecReg[3];
  char Category;
  char Special[6];    // flag word of the title line
  char Title[80];
};

// A record as stored: 105 bytes, little-endian, no gaps.
const int INTLIST_IDX_SIZE = 105;
const int DESCRIPTION_SIZE = 28;

void IntListIDXToBytes(const TIntListIDX &Entry, byte *Bytes);
// The entry count at the head of the index: 4 bytes, little-endian.
void IDXCountToBytes(int32 Count, byte *Bytes);
void IntListIDXFromBytes(const byte *Bytes, TIntListIDX &Entry);

extern int32 IDXEntriesNumber;

// Str receives a text of 27 characters (at least 28 bytes).
void BuildIntListIDXDescription(const TIntListIDX &Entry, char *Str);
void InitIDX();
void GetIntListIDX(TIntListIDX &Entry, int16 N);
void DoneIDX();

#endif
