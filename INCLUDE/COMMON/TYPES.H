// Types shared by the whole library.
#ifndef COMMON_TYPES_H
#define COMMON_TYPES_H

#include <cstdint>

typedef std::int16_t int16;
typedef std::int32_t int32;
typedef std::uint16_t word16;
typedef std::uint32_t word32;
typedef std::uint16_t word;
typedef std::uint8_t byte;

enum boolean : std::int16_t { FALSE = 0, TRUE = 1, DONTKNOW = 2 };

#endif
