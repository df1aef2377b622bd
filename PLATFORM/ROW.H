// Where the cursor stands on a terminal row that can only be written to (a
// dumb terminal), so that the rest of the row can be blanked.
#ifndef PLATFORM_ROW_H
#define PLATFORM_ROW_H

#include <cstddef>
#include <string>

struct TRow {
  int Col = 1;  // cursor column, counted in characters
  int Line = 1;
  int Len = 0;  // characters the row holds

  // Follows Text as it goes out. In UTF-8, a character is its lead byte.
  void Advance(const char *Text, std::size_t N, bool Utf8) {
    for (std::size_t I = 0; I < N; ++I) {
      unsigned char C = static_cast<unsigned char>(Text[I]);
      if (C == '\n') {
        ++Line;
        Col = 1;
        Len = 0;
      } else if (C == '\r') {
        Col = 1;
      } else if (C == '\b') {
        if (Col > 1) --Col;
      } else if (!(Utf8 && (C & 0xC0) == 0x80)) {
        ++Col;
        if (Col - 1 > Len) Len = Col - 1;
      }
    }
  }

  // Blanks over the rest of the row, then the cursor back where it stood.
  std::string Clear() {
    int N = Len - (Col - 1);
    if (N <= 0) return std::string();
    std::string Out(static_cast<std::size_t>(N), ' ');
    if (Col == 1) Out.push_back('\r');
    else Out.append(static_cast<std::size_t>(N), '\b');
    Len = Col - 1;
    return Out;
  }
};

#endif
