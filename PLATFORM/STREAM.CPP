#include "PLATFORM/STREAM.H"

// The buffered streams with the DOS conventions, on the host's files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "PLATFORM/FORMAT.H"
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/HOSTFILE.H"

namespace {

const std::size_t BUFFER_SIZE = 128 * 1024;
const std::size_t SEEK_AHEAD = 8 * 1024;  // the first read-ahead after a seek
const unsigned char CTRL_Z = 26;

enum TState { IDLE, READING, WRITING };

}  // namespace

struct TStream {
  THostFile Fd = NO_HOST_FILE;
  bool Text = false;
  bool CanRead = false;
  bool CanWrite = false;
  TState State = IDLE;
  unsigned char *Buf = nullptr;
  std::size_t Pos = 0;     // next byte of the read-ahead
  std::size_t Len = 0;     // end of the read-ahead, or bytes pending output
  std::size_t CtrlZ = 0;   // text: first byte 26 of the read-ahead, or Len
  long long Offset = 0;    // file offset of Buf[0]
  bool Eof = false;        // the end of the file (or its byte 26) was met
  bool Err = false;
  bool LineStart = true;   // the last byte delivered was a line feed (or none was)
  // How much the next read-ahead takes: a little after a seek away from it
  // (a reader that jumps about wants a few lines there), twice as much each
  // time after, up to the whole buffer for one that reads on.
  std::size_t Ahead = BUFFER_SIZE;
  TStream *Prev = nullptr;
  TStream *Next = nullptr;
};

namespace {

TStream *OpenStreams = nullptr;
bool CloseAllRegistered = false;

void CloseAll() {
  while (OpenStreams != nullptr) StreamClose(OpenStreams);
}

void Link(TStream *S) {
  if (!CloseAllRegistered) {
    std::atexit(CloseAll);
    CloseAllRegistered = true;
  }
  S->Next = OpenStreams;
  if (OpenStreams != nullptr) OpenStreams->Prev = S;
  OpenStreams = S;
}

void Unlink(TStream *S) {
  if (S->Prev != nullptr) S->Prev->Next = S->Next;
  else OpenStreams = S->Next;
  if (S->Next != nullptr) S->Next->Prev = S->Prev;
}

bool WriteOut(TStream *S) {
  std::size_t Done = 0;
  while (Done < S->Len) {
    long N = HostWrite(S->Fd, S->Buf + Done, S->Len - Done);
    if (N <= 0) {
      S->Err = true;
      S->Offset += static_cast<long long>(Done);
      S->Len = 0;  // what could not be stored is lost, as on a full disk
      return false;
    }
    Done += static_cast<std::size_t>(N);
  }
  S->Offset += static_cast<long long>(S->Len);
  S->Len = 0;
  return true;
}

// Leaves whatever the stream was doing, so that it may read or write anew.
bool Settle(TStream *S) {
  bool Ok = true;
  if (S->State == WRITING) {
    Ok = WriteOut(S);
  } else if (S->State == READING) {
    S->Offset += static_cast<long long>(S->Pos);
    // Back to the first byte not delivered; a stream that cannot seek (a
    // pipe) simply loses its read-ahead.
    (void)HostSeek(S->Fd, S->Offset);
    S->Pos = S->Len = S->CtrlZ = 0;
  }
  S->State = IDLE;
  return Ok;
}

// Where the bytes of the read-ahead that may be delivered end: a text file
// ends at its first byte 26, which stays unread.
inline std::size_t ReadEnd(const TStream *S) { return S->Text ? S->CtrlZ : S->Len; }

// Makes sure the read-ahead holds at least one byte; false at the end.
bool Fill(TStream *S) {
  if (S->State == READING && S->Pos < S->Len) return true;
  if (S->Eof || S->Err) return false;
  if (S->State != READING) {
    if (!Settle(S)) return false;
    S->State = READING;
  }
  S->Offset += static_cast<long long>(S->Len);
  S->Pos = S->Len = S->CtrlZ = 0;
  for (;;) {
    long N = HostRead(S->Fd, S->Buf, S->Ahead);
    S->Ahead = std::min(S->Ahead * 2, BUFFER_SIZE);
    if (N < 0) {
      S->Err = true;
      return false;
    }
    if (N == 0) {
      S->Eof = true;
      return false;
    }
    S->Len = static_cast<std::size_t>(N);
    const void *Z = S->Text ? std::memchr(S->Buf, CTRL_Z, S->Len) : nullptr;
    S->CtrlZ = Z ? static_cast<std::size_t>(static_cast<const unsigned char *>(Z) - S->Buf) : S->Len;
    return true;
  }
}

bool StartWriting(TStream *S) {
  if (!S->CanWrite || S->Err) return false;
  if (S->State != WRITING) {
    if (!Settle(S)) return false;
    S->State = WRITING;
    S->Len = 0;
  }
  return true;
}

bool Put(TStream *S, unsigned char C) {
  if (S->Len == BUFFER_SIZE && !WriteOut(S)) return false;
  S->Buf[S->Len++] = C;
  return true;
}

}  // namespace

TStream *StreamOpen(const char *Name, const char *Mode) {
  if (Name == nullptr || Mode == nullptr) return nullptr;
  THostMode HostMode;
  bool Create = false;
  bool Read = false, Write = false;
  switch (Mode[0]) {
    case 'r': HostMode = HOST_READ; Read = true; break;
    case 'w': HostMode = HOST_CREATE; Write = Create = true; break;
    case 'a': HostMode = HOST_APPEND; Write = Create = true; break;
    default: return nullptr;
  }
  bool Text = false, Binary = false, Plus = false, New = false, NoLink = false;
  for (const char *P = Mode + 1; *P; ++P) {
    if (*P == 't' && !Text) Text = true;
    else if (*P == 'b' && !Binary) Binary = true;
    else if (*P == '+' && !Plus) Plus = true;
    else if (*P == 'x' && !New && Mode[0] == 'w') New = true;
    else if (*P == 'n' && !NoLink) NoLink = true;
    else return nullptr;
  }
  if (Text == Binary) return nullptr;  // the kind must be said, once
  if (Plus) {
    if (Mode[0] != 'a') return nullptr;
    Read = true;
  }
  if (New) HostMode = HOST_NEW;

  std::string Host;
  if (!DosNameToHost(Name, Create, Host)) return nullptr;
  THostFile Fd = HostOpen(Host, HostMode, NoLink);
  if (Fd == NO_HOST_FILE) return nullptr;
  TStream *S = new TStream;
  S->Buf = new unsigned char[BUFFER_SIZE];
  S->Fd = Fd;
  S->Text = Text;
  S->CanRead = Read;
  S->CanWrite = Write;
  long long End = 0;
  if (Mode[0] == 'a' && HostSize(Fd, End) && HostSeek(Fd, End)) S->Offset = End;
  Link(S);
  return S;
}

std::size_t StreamRead(void *Buffer, std::size_t Size, TStream *S) {
  if (S == nullptr || !S->CanRead) return 0;
  unsigned char *Out = static_cast<unsigned char *>(Buffer);
  std::size_t Done = 0;
  while (Done < Size && Fill(S)) {
    std::size_t End = ReadEnd(S);
    if (S->Pos == End) {
      S->Eof = true;
      break;
    }
    if (!S->Text) {
      std::size_t Take = std::min(Size - Done, End - S->Pos);
      std::memcpy(Out + Done, S->Buf + S->Pos, Take);
      S->Pos += Take;
      Done += Take;
      continue;
    }
    for (; Done < Size && S->Pos < End; ++S->Pos)
      if (S->Buf[S->Pos] != '\r') Out[Done++] = S->Buf[S->Pos];
  }
  if (Done > 0) S->LineStart = Out[Done - 1] == '\n';
  return Done;
}

std::size_t StreamWrite(const void *Buffer, std::size_t Size, TStream *S) {
  if (S == nullptr || !StartWriting(S)) return 0;
  const unsigned char *In = static_cast<const unsigned char *>(Buffer);
  if (!S->Text) {
    std::size_t Done = 0;
    while (Done < Size) {
      if (S->Len == BUFFER_SIZE && !WriteOut(S)) return Done;
      std::size_t Take = std::min(Size - Done, BUFFER_SIZE - S->Len);
      std::memcpy(S->Buf + S->Len, In + Done, Take);
      S->Len += Take;
      Done += Take;
    }
    return Done;
  }
  for (std::size_t I = 0; I < Size; ++I) {
    if (In[I] == '\n' && !Put(S, '\r')) return I;
    if (!Put(S, In[I])) return I;
  }
  return Size;
}

namespace {

// Copies the N bytes at P to Out up to the first line feed, and gives the
// offset of that line feed (N when there is none) and of the first carriage
// return before it (N when none). Whole 16-byte blocks are copied, so Out may
// receive bytes past the line feed, never past its first N bytes.
inline __attribute__((always_inline)) std::size_t CopyLine(const unsigned char *P, std::size_t N, char *Out,
                                                          std::size_t &FirstCr) {
  FirstCr = N;
  std::size_t I = 0;
#ifdef __SSE2__
  const __m128i Lf = _mm_set1_epi8('\n');
  const __m128i Cr = _mm_set1_epi8('\r');
  for (; I + 16 <= N; I += 16) {
    __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i *>(P + I));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + I), V);
    unsigned LfMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, Lf)));
    unsigned CrMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, Cr)));
    if (CrMask != 0 && FirstCr == N) FirstCr = I + static_cast<std::size_t>(__builtin_ctz(CrMask));
    if (LfMask != 0) return I + static_cast<std::size_t>(__builtin_ctz(LfMask));
  }
#endif
  for (; I < N; ++I) {
    unsigned char C = P[I];
    Out[I] = static_cast<char>(C);
    if (C == '\n') return I;
    if (C == '\r' && FirstCr == N) FirstCr = I;
  }
  return N;
}

// Drops the carriage returns from the Len bytes at Out, the first of them at
// FirstCr (Len when there is none), and gives the number of bytes kept.
inline std::size_t DropCarriageReturns(char *Out, std::size_t FirstCr, std::size_t Len) {
  if (FirstCr >= Len) return Len;
  if (FirstCr + 2 == Len && Out[Len - 1] == '\n') {
    Out[FirstCr] = '\n';  // the usual CR LF line end
    return Len - 1;
  }
  char *To = Out + FirstCr;
  for (const char *From = To; From < Out + Len; ++From)
    if (*From != '\r') *To++ = *From;
  return static_cast<std::size_t>(To - Out);
}

// The first byte from the read position on that is not a carriage return,
// or End.
inline std::size_t SkipCarriageReturns(const TStream *S, std::size_t End) {
  std::size_t P = S->Pos;
  while (P < End && S->Buf[P] == '\r') ++P;
  return P;
}

enum TPiece { PIECE_HERE, PIECE_REFILL, PIECE_NONE };

// Where the next character a line read would store stands: at the read
// position (after the carriage returns a text stream drops, with DropCr),
// past the read-ahead (it must be filled again), or nowhere (the file
// ended at its byte 26).
inline TPiece NextPiece(TStream *S, std::size_t End, bool DropCr) {
  if (DropCr) S->Pos = SkipCarriageReturns(S, End);
  if (S->Pos < End) return PIECE_HERE;
  if (End == S->Len) return PIECE_REFILL;
  S->Eof = true;
  return PIECE_NONE;
}

// Any line: across blocks of the read-ahead, at the end of the file, or cut
// by the room of the buffer.
__attribute__((noinline)) char *GetsAnyLine(char *Buffer, std::size_t Max, TStream *S, std::size_t *Length) {
  std::size_t Done = 0;
  bool Line = false;
  while (Done < Max && !Line && Fill(S)) {
    std::size_t End = ReadEnd(S);
    // Carriage returns before the line's first character are dropped before
    // anything is stored: a file that ends in them leaves the buffer as it
    // was.
    TPiece Piece = NextPiece(S, End, S->Text && Done == 0);
    if (Piece == PIECE_REFILL) continue;
    if (Piece == PIECE_NONE) break;
    // The raw bytes up to the line feed, or as many as there is room for.
    const unsigned char *P = S->Buf + S->Pos;
    std::size_t Room = std::min(Max - Done, End - S->Pos);
    std::size_t FirstCr;
    char *Out = Buffer + Done;
    std::size_t Lf = CopyLine(P, Room, Out, FirstCr);
    Line = Lf < Room;
    std::size_t Take = Line ? Lf + 1 : Room;
    S->Pos += Take;
    Done += S->Text ? DropCarriageReturns(Out, FirstCr, Take) : Take;
  }
  if (S->Err || Done == 0) return nullptr;
  S->LineStart = Line;
  Buffer[Done] = '\0';
  if (Length != nullptr) *Length = Done;
  return Buffer;
}

}  // namespace

char *StreamGets(char *Buffer, int N, TStream *S, std::size_t *Length) {
  if (S == nullptr || N <= 0 || !S->CanRead) return nullptr;
  if (N == 1) {
    Buffer[0] = '\0';
    if (Length != nullptr) *Length = 0;
    return Buffer;
  }
  std::size_t Max = static_cast<std::size_t>(N - 1);

  // The usual case first: a whole line waiting in the read-ahead.
  std::size_t End = ReadEnd(S);
  if (S->State == READING && S->Text && S->Pos < End) S->Pos = SkipCarriageReturns(S, End);
  if (S->State == READING && S->Pos < End && !S->Err) {
    std::size_t Room = std::min(Max, End - S->Pos);
    std::size_t FirstCr;
    std::size_t Lf = CopyLine(S->Buf + S->Pos, Room, Buffer, FirstCr);
    if (Lf < Room) {
      S->Pos += Lf + 1;
      S->LineStart = true;
      std::size_t Kept = S->Text ? DropCarriageReturns(Buffer, FirstCr, Lf + 1) : Lf + 1;
      Buffer[Kept] = '\0';
      if (Length != nullptr) *Length = Kept;
      return Buffer;
    }
    // Nothing was taken yet: the general reader starts afresh.
  }

  return GetsAnyLine(Buffer, Max, S, Length);
}

namespace {

#ifdef __SSE2__
// The bits of the 64 bytes at P that equal A, and those that equal B or C.
inline void Equal64(const unsigned char *P, __m128i A, __m128i B, __m128i C, std::uint64_t &IsA,
                    std::uint64_t &IsBOrC) {
  IsA = IsBOrC = 0;
  for (int K = 0; K < 4; ++K) {
    __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i *>(P + 16 * K));
    IsA |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(V, A)))) << (16 * K);
    IsBOrC |= static_cast<std::uint64_t>(static_cast<unsigned>(
                  _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(V, B), _mm_cmpeq_epi8(V, C)))))
              << (16 * K);
  }
}
#endif

// From P, a line start of the read-ahead, passes over the whole lines that
// hold at most MaxRaw bytes before their line feed and do not begin with
// First (nor, in a text stream, with a carriage return, which would be
// dropped before it). Gives the start of the first line that does not pass:
// one that begins so, one longer than MaxRaw, or one that does not end
// before E.
std::size_t PassShortLines(const unsigned char *B, std::size_t P, std::size_t E, std::size_t MaxRaw,
                           unsigned char First, bool Text) {
  std::size_t Line = P;  // the start of the line being passed over
  std::size_t I = P;     // bytes before I hold no line feed after Line
#ifdef __SSE2__
  // 64 bytes at a time, looking for a line feed followed by First (or a
  // carriage return) in one go. A line break inside a block is less than 64
  // bytes from the one before it, so only the first of a block can end a
  // line that is too long.
  if (MaxRaw >= 64) {
    const __m128i Lf = _mm_set1_epi8('\n'), Wanted = _mm_set1_epi8(static_cast<char>(First)),
                  Cr = _mm_set1_epi8(Text ? '\r' : static_cast<char>(First));
    for (; I + 65 <= E; I += 64) {
      std::uint64_t Ends, Starts;
      Equal64(B + I, Lf, Wanted, Cr, Ends, Starts);
      if (Ends == 0) {
        if (I + 64 - Line > MaxRaw) return Line;
        continue;
      }
      std::size_t FirstEnd = I + static_cast<std::size_t>(__builtin_ctzll(Ends));
      if (FirstEnd - Line > MaxRaw) return Line;
      // A line feed followed by a wanted byte: in the block, or the block's
      // last byte and the first of the next one.
      std::uint64_t Found = (Ends << 1) & Starts;
      if (Found != 0) return I + static_cast<std::size_t>(__builtin_ctzll(Found));
      unsigned char Next = B[I + 64];
      if ((Ends >> 63) && (Next == First || (Text && Next == '\r'))) return I + 64;
      Line = I + 64 - static_cast<std::size_t>(__builtin_clzll(Ends));
    }
  }
#endif
  for (; I < E; ++I) {
    if (B[I] != '\n') continue;
    if (I - Line > MaxRaw) return Line;
    Line = I + 1;
    if (Line == E) return Line;
    unsigned char C = B[Line];
    if (C == First || (Text && C == '\r')) return Line;
  }
  return Line;
}

}  // namespace

void StreamSkipLines(TStream *S, int N, char First) {
  if (S == nullptr || !S->CanRead || N <= 1) return;
  const std::size_t MaxRaw = static_cast<std::size_t>(N) - 2;  // a line of one piece
  const unsigned char Wanted = static_cast<unsigned char>(First);
  std::vector<char> Piece;
  while (!S->Err && Fill(S)) {
    // Where the next piece begins, as a line read would take it.
    std::size_t End = ReadEnd(S);
    TPiece Next = NextPiece(S, End, S->Text);
    if (Next == PIECE_REFILL) continue;
    if (Next == PIECE_NONE || S->Buf[S->Pos] == Wanted) return;
    if (S->LineStart) {
      // Whole short lines at a time, straight through the read-ahead.
      std::size_t From = S->Pos;
      S->Pos = PassShortLines(S->Buf, S->Pos, End, MaxRaw, Wanted, S->Text);
      if (S->Pos != From) continue;  // lines were passed: look again where they ended
    }
    // A piece that the quick way cannot take (a long line, one across the
    // end of the read-ahead, the rest of a line): read it as a line read
    // would.
    if (Piece.empty()) Piece.resize(static_cast<std::size_t>(N));
    if (StreamGets(Piece.data(), N, S) == nullptr) return;
  }
}

int StreamVPrintf(TStream *S, const char *Format, va_list Args) {
  std::string Text;
  int Len = FormatText(Text, Format, Args);
  if (Len < 0) return Len;
  return StreamWrite(Text.data(), Text.size(), S) == Text.size() ? Len : -1;
}

int StreamPrintf(TStream *S, const char *Format, ...) {
  va_list Args;
  va_start(Args, Format);
  int Len = StreamVPrintf(S, Format, Args);
  va_end(Args);
  return Len;
}

long StreamTell(TStream *S) {
  if (S == nullptr) return -1;
  if (S->State == READING) return static_cast<long>(S->Offset + static_cast<long long>(S->Pos));
  if (S->State == WRITING) return static_cast<long>(S->Offset + static_cast<long long>(S->Len));
  return static_cast<long>(S->Offset);
}

int StreamSeek(TStream *S, long Offset, int Origin) {
  if (S == nullptr || Origin < 0 || Origin > 2) return -1;
  if (S->State == WRITING && !WriteOut(S)) return -1;
  long long Base = 0;
  if (Origin == 1) {
    Base = StreamTell(S);
  } else if (Origin == 2) {
    if (!HostSize(S->Fd, Base)) return -1;
  }
  long long Target = Base + Offset;
  if (Target < 0) return -1;
  // A place inside the read-ahead is reached without reading again.
  if (S->State == READING && Target >= S->Offset && Target <= S->Offset + static_cast<long long>(S->Len)) {
    S->Pos = static_cast<std::size_t>(Target - S->Offset);
    S->Eof = false;
    S->LineStart = Target == 0;
    return 0;
  }
  if (!HostSeek(S->Fd, Target)) return -1;
  S->State = IDLE;
  S->Pos = S->Len = S->CtrlZ = 0;
  S->Offset = Target;
  S->Ahead = SEEK_AHEAD;
  S->Eof = false;
  S->LineStart = Target == 0;
  return 0;
}

bool StreamSize(TStream *S, long long &Size) { return S != nullptr && HostSize(S->Fd, Size); }

bool StreamState(TStream *S, TFileState &State) { return S != nullptr && HostState(S->Fd, State); }

int StreamFlush(TStream *S) {
  if (S == nullptr) return -1;
  if (S->State == WRITING && !WriteOut(S)) return -1;
  return S->Err ? -1 : 0;
}

bool StreamError(TStream *S) { return S == nullptr || S->Err; }

int StreamSync(TStream *S) {
  if (StreamFlush(S) != 0) return -1;
  if (HostSync(S->Fd)) return 0;
  S->Err = true;
  return -1;
}

int StreamClose(TStream *S) {
  if (S == nullptr) return -1;
  bool Ok = true;
  if (S->State == WRITING) Ok = WriteOut(S);
  if (!HostClose(S->Fd)) Ok = false;
  Unlink(S);
  delete[] S->Buf;
  delete S;
  return Ok ? 0 : -1;
}
