#include "COMMON/DEBUG.H"

#include <cstdarg>

#include "COMMON/VERSION.H"

byte ModeDebug = 0;
TStream *FileDebug = nullptr;

namespace {

char LogName[] = "C:/DEBUG.TXT";

// The header's title, underlined by as many dashes as it is long.
const char LogTitle[] = "KARVO " KARVO_VERSION_STRING ". Debugging file";
const char Dashes[] = "----------------------------------------------------------------";
static_assert(sizeof LogTitle <= sizeof Dashes, "the title is longer than its underline");
// The log is never written through a link: one planted at its name, or a
// file there that has another name too (a hard link), is refused as a log
// that cannot be opened is, and the run goes on without.
const char CREATE_MODE[] = "wtn";
const char APPEND_MODE[] = "at+n";

}  // namespace

void InitDebug(byte Mode) {
  ModeDebug = Mode;
  if (!(ModeDebug & 1)) return;
  FileDebug = StreamOpen(LogName, CREATE_MODE);
  if (FileDebug == nullptr) return;  // no log to keep: the run goes on without
  StreamPrintf(FileDebug, "%s\n%.*s\n\n", LogTitle, static_cast<int>(sizeof LogTitle - 1), Dashes);
  StreamClose(FileDebug);
  FileDebug = nullptr;
}

void Debug(const char *Format, ...) {
  if (ModeDebug & 1) FileDebug = StreamOpen(LogName, APPEND_MODE);
  // With the log off, only a stream that the program put there is written.
  if (FileDebug == nullptr) return;
  va_list Args;
  va_start(Args, Format);
  StreamVPrintf(FileDebug, Format, Args);
  va_end(Args);
  StreamFlush(FileDebug);
  if (ModeDebug & 1) {
    StreamClose(FileDebug);
    FileDebug = nullptr;
  }
}

void DoneDebug() {}
