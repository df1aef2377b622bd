// How treezap shows what it did: a path made safe for a terminal, a size.
#ifndef TREEZAP_SHOW_H
#define TREEZAP_SHOW_H

#include <cstdint>
#include <string>

// The path as a terminal may be given it. A path with nothing a terminal
// could take for a command (control characters, DEL, the C1 controls of
// UTF-8, and bytes that are not a character: with Utf8 those outside a
// valid sequence, without it every byte above 0x7F) is returned unchanged;
// any other is quoted as ls's shell-escape style does: the printable runs in
// single quotes, each other byte as $'\r', $'\033', $'\377'.
std::string TerminalSafe(const std::string &Path, bool Utf8);

// A size in bytes as people read it: "512 bytes", "1 byte", "1.5 KiB",
// "12.0 MiB" (binary units, one decimal).
std::string SizeText(std::uint64_t Bytes);

#endif
