// The few character rules of the lists' texts that every part of intshow
// shares: ASCII letters in upper case, hexadecimal digits.
#ifndef TOOLBOX_INTLIST_CHARS_H
#define TOOLBOX_INTLIST_CHARS_H

// C in upper case when it is an ASCII letter; any other byte as it is.
inline char Upper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// The value of a hexadecimal digit in any case, or -1.
inline int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  C = Upper(C);
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

inline bool IsHex(char C) { return HexValue(C) >= 0; }

#endif
