// What intshow is asked for, and which index records answer it.
#ifndef INTSHOW_QUERY_H
#define INTSHOW_QUERY_H

#include <string>
#include <vector>

#include "TOOLBOX/INTLIST/INDEX.H"

struct TQuery {
  int IntNo = -1;         // -1: any interrupt
  std::string Value;      // AH (2 hex digits) or AX (4), upper case; empty: any
  std::string SecReg;     // a second register and its value, when asked for
  std::string SecValue;
  char Category = '\0';   // '\0': any
  std::string Search;     // a text the title holds, in any case; empty: any
};

// Reads the words of an interrupt reference: "21 4C", "21/4C",
// "INT 21/AH=4Ch", "2F/AX=1680h", "INT 10/AX=4F02h/BX=0101h", "21"; hex,
// with or without "h", in any case. Two digits are AH, four are AX. False
// when the words are not such a reference.
bool ParseReference(const std::vector<std::string> &Words, TQuery &Query);

// True when Entry answers Query.
bool QueryMatches(const TQuery &Query, const TIntListIDX &Entry);

#endif
