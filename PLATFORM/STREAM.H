// Buffered file streams with the DOS conventions.
//
// Modes: "r", "w" or "a+", each followed by "t" (text) or "b" (binary); the
// "+" may also stand after the letter ("at+"). A text stream drops every CR
// on input and ends at the first byte 26; on output it stores each LF as
// CR LF. Offsets always count the bytes as stored in the file. After the
// letters of the mode, "x" (with "w") creates the file only when no file,
// folder or link of that name exists, and "n" refuses a link at the last
// component of the name instead of following it, and a file of more than
// one name (a hard link) too: such a file is neither emptied nor written.
//
// Names are DOS names (see DOSNAME.H). Every stream still open when the
// program ends normally is written out and closed; an immediate exit writes
// out nothing.
#ifndef PLATFORM_STREAM_H
#define PLATFORM_STREAM_H

#include <cstdarg>
#include <cstddef>

#include "PLATFORM/FILESTATE.H"

struct TStream;

// Null when the name cannot be found or created, or the mode is not one of
// the above.
TStream *StreamOpen(const char *Name, const char *Mode);

// Returns the number of bytes delivered (after the text translation).
std::size_t StreamRead(void *Buffer, std::size_t Size, TStream *Stream);

// Returns the number of the caller's bytes taken; fewer than Size after a
// failure of the device.
std::size_t StreamWrite(const void *Buffer, std::size_t Size, TStream *Stream);

// Stores characters until a line feed has been stored or N - 1 characters
// are stored, then a NUL. Null when nothing could be read or on a read error
// (the buffer is then left as it was, but for a read error mid-line).
// Length, when given, receives the number of characters stored.
char *StreamGets(char *Buffer, int N, TStream *Stream, std::size_t *Length = nullptr);

// Passes over the lines that StreamGets(..., N, ...) calls would deliver
// next as long as they do not begin with First, and stops before the first
// that does (or at the end of the file). The stream then stands exactly
// where those calls would have left it; only it gets there without copying
// the lines.
void StreamSkipLines(TStream *Stream, int N, char First);

int StreamPrintf(TStream *Stream, const char *Format, ...) __attribute__((format(printf, 2, 3)));
int StreamVPrintf(TStream *Stream, const char *Format, va_list Args);

// True once a read or a write of the stream failed (the end of the file is
// no failure).
bool StreamError(TStream *Stream);

// Origin 0: start, 1: current position, 2: end. Writes out pending output;
// a place inside the read-ahead keeps it, any other drops it. 0 on success,
// -1 on failure.
int StreamSeek(TStream *Stream, long Offset, int Origin);

// The size of the stream's file in stored bytes, pending output not
// counted. False on failure.
bool StreamSize(TStream *Stream, long long &Size);

// The state of the stream's file (see FILESTATE.H). False on failure.
bool StreamState(TStream *Stream, TFileState &State);

// Offset of the next byte to be read or written, in stored bytes; -1 on
// failure.
long StreamTell(TStream *Stream);

// 0 on success, -1 when pending output could not be written.
int StreamFlush(TStream *Stream);

// Writes out pending output and makes the system store it on the device.
// 0 on success, -1 on failure.
int StreamSync(TStream *Stream);

// Writes out pending output and closes; the stream is gone afterwards
// whatever the outcome. 0 on success, -1 on failure.
int StreamClose(TStream *Stream);

#endif
