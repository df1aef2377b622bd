// printf-style formatting into a string, shared by the platform layer.
#ifndef PLATFORM_FORMAT_H
#define PLATFORM_FORMAT_H

#include <cstdarg>
#include <cstdio>
#include <string>

// Out receives the formatted text; gives its length, negative on failure.
inline int FormatText(std::string &Out, const char *Format, va_list Args) {
  char Small[512];
  va_list Copy;
  va_copy(Copy, Args);
  int Len = std::vsnprintf(Small, sizeof Small, Format, Args);
  if (Len >= 0 && static_cast<std::size_t>(Len) < sizeof Small) {
    Out.assign(Small, static_cast<std::size_t>(Len));
  } else if (Len >= 0) {
    Out.assign(static_cast<std::size_t>(Len) + 1, '\0');
    std::vsnprintf(&Out[0], Out.size(), Format, Copy);
    Out.resize(static_cast<std::size_t>(Len));
  }
  va_end(Copy);
  return Len;
}

#endif
