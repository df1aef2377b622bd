#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "PLATFORM/STREAM.H"
#include "TESTSUPPORT/RUN.H"

namespace {

class Stream : public ::testing::Test {
 protected:
  std::string Dir;
  void SetUp() override { Dir = MakeScratchDir("stream"); }
  std::string Path(const char *Name) { return Dir + "/" + Name; }
  std::string Lines(TStream *S, int N) {
    std::string All;
    char Buf[256];
    while (StreamGets(Buf, N, S) != nullptr) All += std::string("[") + Buf + "]";
    return All;
  }
};

TEST_F(Stream, ModesAreChecked) {
  WriteFile(Path("F"), "x");
  for (const char *Bad : {"", "x", "r", "rtb", "rtt", "w+t", "r+b"})
    EXPECT_EQ(StreamOpen(Path("F").c_str(), Bad), nullptr) << Bad;
  for (const char *Good : {"rt", "rb", "wt", "wb", "at+", "a+t", "ab+"}) {
    TStream *S = StreamOpen(Path("F").c_str(), Good);
    EXPECT_NE(S, nullptr) << Good;
    StreamClose(S);
  }
  EXPECT_EQ(StreamOpen(Path("MISSING").c_str(), "rt"), nullptr);
  EXPECT_EQ(StreamOpen(Dir.c_str(), "rb"), nullptr) << "a directory is no file";
}

TEST_F(Stream, TextInputDropsCarriageReturnsAndEndsAtCtrlZ) {
  WriteFile(Path("T"), std::string("ab\r\ncd\r\r\nef\x1Agh\r\n", 16));
  TStream *S = StreamOpen(Path("T").c_str(), "rt");
  EXPECT_EQ(Lines(S, 100), "[ab\n][cd\n][ef]");
  StreamClose(S);
  S = StreamOpen(Path("T").c_str(), "rb");
  EXPECT_EQ(Lines(S, 100), std::string("[ab\r\n][cd\r\r\n][ef\x1Agh\r\n]"));
  StreamClose(S);
}

TEST_F(Stream, TextBlockReadsDropCarriageReturnsAndStopAtCtrlZ) {
  WriteFile(Path("R"), std::string("ab\r\ncd\x1A" "ef", 9));
  TStream *S = StreamOpen(Path("R").c_str(), "rt");
  char Buf[20];
  EXPECT_EQ(StreamRead(Buf, sizeof Buf, S), 5u);
  EXPECT_EQ(std::string(Buf, 5), "ab\ncd");
  EXPECT_EQ(StreamTell(S), 6) << "the byte 26 stays unread";
  EXPECT_EQ(StreamRead(Buf, sizeof Buf, S), 0u);
  StreamClose(S);
}

TEST_F(Stream, TellCountsStoredBytes) {
  WriteFile(Path("T"), "abc\r\nde\nf\r\n");
  TStream *S = StreamOpen(Path("T").c_str(), "rt");
  char Buf[100];
  ASSERT_NE(StreamGets(Buf, sizeof Buf, S), nullptr);
  EXPECT_EQ(StreamTell(S), 5);
  ASSERT_NE(StreamGets(Buf, sizeof Buf, S), nullptr);
  EXPECT_EQ(StreamTell(S), 8) << "a bare LF counts one byte";
  ASSERT_EQ(StreamSeek(S, 5, 0), 0);
  ASSERT_NE(StreamGets(Buf, sizeof Buf, S), nullptr);
  EXPECT_STREQ(Buf, "de\n");
  StreamClose(S);
}

TEST_F(Stream, LongLinesComeInPieces) {
  std::string Line(250, 'x');
  WriteFile(Path("L"), Line + "\r\nend");
  TStream *S = StreamOpen(Path("L").c_str(), "rt");
  char Buf[200];
  ASSERT_NE(StreamGets(Buf, 200, S), nullptr);
  EXPECT_EQ(std::strlen(Buf), 199u);
  ASSERT_NE(StreamGets(Buf, 200, S), nullptr);
  EXPECT_EQ(std::string(Buf), std::string(51, 'x') + "\n");
  ASSERT_NE(StreamGets(Buf, 200, S), nullptr);
  EXPECT_STREQ(Buf, "end");
  EXPECT_EQ(StreamGets(Buf, 200, S), nullptr);
  EXPECT_STREQ(Buf, "end") << "the buffer stays as it was at the end";
  StreamClose(S);
}

TEST_F(Stream, OneByteBufferReadsNothing) {
  WriteFile(Path("O"), "abc\n");
  TStream *S = StreamOpen(Path("O").c_str(), "rt");
  char Buf[4] = "zzz";
  ASSERT_NE(StreamGets(Buf, 1, S), nullptr);
  EXPECT_STREQ(Buf, "");
  EXPECT_EQ(StreamTell(S), 0);
  StreamClose(S);
}

TEST_F(Stream, LinesAcrossTheReadAheadKeepTheirBytes) {
  // Lines of every length across many 64 KiB buffers, CR LF split too.
  std::string Text;
  for (int I = 0; I < 20000; ++I) Text += std::string(static_cast<std::size_t>(I % 37), 'a' + I % 26) + "\r\n";
  WriteFile(Path("B"), Text);
  TStream *S = StreamOpen(Path("B").c_str(), "rt");
  char Buf[200];
  long Expected = 0;
  for (int I = 0; I < 20000; ++I) {
    ASSERT_NE(StreamGets(Buf, sizeof Buf, S), nullptr);
    ASSERT_EQ(std::strlen(Buf), static_cast<std::size_t>(I % 37) + 1) << I;
    Expected += I % 37 + 2;
    ASSERT_EQ(StreamTell(S), Expected) << I;
  }
  EXPECT_EQ(StreamGets(Buf, sizeof Buf, S), nullptr);
  StreamClose(S);
}

TEST_F(Stream, TextOutputStoresCrLf) {
  TStream *S = StreamOpen(Path("W").c_str(), "wt");
  EXPECT_EQ(StreamWrite("a\nb\n", 4, S), 4u);
  EXPECT_EQ(StreamTell(S), 6);
  EXPECT_EQ(StreamPrintf(S, "%d\n", 42), 3);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("W")), "a\r\nb\r\n42\r\n");
  S = StreamOpen(Path("W").c_str(), "wb");
  EXPECT_EQ(StreamWrite("a\nb\n", 4, S), 4u);
  EXPECT_EQ(StreamClose(S), 0);
  EXPECT_EQ(ReadFile(Path("W")), "a\nb\n");
}

TEST_F(Stream, AppendAddsAtTheEnd) {
  WriteFile(Path("A"), "one\r\n");
  TStream *S = StreamOpen(Path("A").c_str(), "at+");
  StreamPrintf(S, "two\n");
  EXPECT_EQ(StreamFlush(S), 0);
  StreamClose(S);
  EXPECT_EQ(ReadFile(Path("A")), "one\r\ntwo\r\n");
}

TEST_F(Stream, SeekAndReadBinary) {
  WriteFile(Path("S"), "0123456789");
  TStream *S = StreamOpen(Path("S").c_str(), "rb");
  char Buf[16] = {};
  EXPECT_EQ(StreamSeek(S, 3, 0), 0);
  EXPECT_EQ(StreamRead(Buf, 2, S), 2u);
  EXPECT_EQ(std::string(Buf, 2), "34");
  EXPECT_EQ(StreamSeek(S, 2, 1), 0);
  EXPECT_EQ(StreamTell(S), 7);
  EXPECT_EQ(StreamSeek(S, -1, 2), 0);
  EXPECT_EQ(StreamRead(Buf, 5, S), 1u);
  EXPECT_EQ(Buf[0], '9');
  EXPECT_EQ(StreamSeek(S, -20, 1), -1);
  EXPECT_EQ(StreamSeek(S, 0, 7), -1);
  StreamClose(S);
}

TEST_F(Stream, AFullDeviceIsReportedNeverSilent) {
  TStream *S = StreamOpen("/dev/full", "wb");
  ASSERT_NE(S, nullptr);
  std::string Big(200000, 'x');
  EXPECT_LT(StreamWrite(Big.data(), Big.size(), S), Big.size());
  EXPECT_EQ(StreamClose(S), 0) << "what failed was reported by the write";
  S = StreamOpen("/dev/full", "wb");
  EXPECT_EQ(StreamWrite("abc", 3, S), 3u);
  EXPECT_EQ(StreamClose(S), -1) << "the pending bytes fail at the close";
}

TEST_F(Stream, NormalExitWritesOutOpenStreamsImmediateExitDoesNot) {
  for (bool Immediate : {false, true}) {
    std::string Name = Path(Immediate ? "I" : "N");
    pid_t Pid = fork();
    if (Pid == 0) {
      TStream *S = StreamOpen(Name.c_str(), "wt");
      StreamPrintf(S, "kept\n");
      if (Immediate) _exit(0);
      std::exit(0);
    }
    waitpid(Pid, nullptr, 0);
    EXPECT_EQ(ReadFile(Name), Immediate ? "" : "kept\r\n");
  }
}

}  // namespace

namespace {

// A small generator of its own, the same numbers on every system.
struct TRandom {
  unsigned Seed;
  unsigned operator()() {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 16) & 0x7FFF;
  }
};

// A plain model of the DOS text stream: what each line read must give, and
// where the stream stands afterwards.
struct TModel {
  std::string Bytes;
  std::size_t Pos = 0;
  bool Text = true;
  bool Ended = false;
  bool Gets(int N, std::string &Line) {
    Line.clear();
    if (N == 1) return true;
    while (Line.size() < static_cast<std::size_t>(N - 1) && !Ended && Pos < Bytes.size()) {
      char C = Bytes[Pos];
      if (Text && C == 26) {
        Ended = true;
        break;
      }
      ++Pos;
      if (Text && C == '\r') continue;
      Line.push_back(C);
      if (C == '\n') break;
    }
    return !Line.empty();
  }
  // Line reads until one that begins with First, which is left unread.
  void Skip(int N, char First) {
    for (;;) {
      std::size_t SavedPos = Pos;
      bool SavedEnded = Ended;
      std::string Line;
      if (!Gets(N, Line)) return;
      if (Line[0] == First) {
        Pos = SavedPos;
        Ended = SavedEnded;
        // The carriage returns in front were dropped all the same.
        while (Text && Pos < Bytes.size() && Bytes[Pos] == '\r') ++Pos;
        return;
      }
    }
  }
};

// One line read of the stream against the model's: the same text, and the
// stream where the model stands. True when there was a line.
bool SameNextLine(TStream *S, TModel &Model, int N) {
  std::string Expected;
  bool Has = Model.Gets(N, Expected);
  char Buf[256];
  std::size_t Length = 999;
  char *Got = StreamGets(Buf, N, S, &Length);
  EXPECT_EQ(Got != nullptr, Has);
  if (!Has || Got == nullptr) return false;
  EXPECT_EQ(std::string(Buf, Length), Expected);
  EXPECT_EQ(Buf[Length], '\0');
  EXPECT_EQ(StreamTell(S), static_cast<long>(Model.Pos));
  return !::testing::Test::HasFailure();
}

TEST_F(Stream, LineReadsAgreeWithAPlainModel) {
  TRandom Next{12345};
  const char Alphabet[] = "ab\r\n\r\n--\x1A\t x";
  for (int Round = 0; Round < 200; ++Round) {
    std::string Bytes;
    std::size_t Size = Next() % (Round < 150 ? 400 : 300000);
    for (std::size_t I = 0; I < Size; ++I) {
      unsigned R = Next();
      // Mostly letters, so that lines are long enough to cross blocks.
      Bytes.push_back(R % 8 ? static_cast<char>('a' + R % 26) : Alphabet[R % (sizeof Alphabet - 1)]);
    }
    if (Round % 3 == 0) std::replace(Bytes.begin(), Bytes.end(), '\x1A', 'z');
    bool Text = Round % 4 != 3;
    WriteFile(Path("M"), Bytes);
    TStream *S = StreamOpen(Path("M").c_str(), Text ? "rt" : "rb");
    ASSERT_NE(S, nullptr);
    TModel Model;
    Model.Bytes = Bytes;
    Model.Text = Text;
    std::size_t Mark = 0;
    for (int Call = 0; Call < 20000; ++Call) {
      int N = 1 + static_cast<int>(Next() % 60);
      if (Call % 7 == 0) N = 200;
      SCOPED_TRACE("round " + std::to_string(Round) + " call " + std::to_string(Call));
      bool Has = false;
      ASSERT_NO_FATAL_FAILURE(Has = SameNextLine(S, Model, N));
      if (!Has) break;
      if (Call % 11 == 5) {  // a seek back to where it stands changes nothing
        ASSERT_EQ(StreamSeek(S, StreamTell(S), 0), 0);
      }
      if (Call % 13 == 2) Mark = Model.Pos;
      if (Call % 13 == 7 && Round % 2 == 0) {  // back to an earlier line, in the read-ahead or not
        ASSERT_EQ(StreamSeek(S, static_cast<long>(Mark), 0), 0);
        Model.Pos = Mark;
        Model.Ended = false;
      }
    }
    StreamClose(S);
  }
}

// Skipping lines must stop exactly where reading them would: random lists
// of short and long lines, carriage returns, byte 26 and dashes, skipped
// and read in turn with line sizes around the limits.
TEST_F(Stream, SkippingLinesAgreesWithReadingThem) {
  TRandom Next{777};
  for (int Round = 0; Round < 300; ++Round) {
    std::string Bytes;
    std::size_t Lines = 1 + Next() % (Round < 200 ? 40 : 6000);
    for (std::size_t L = 0; L < Lines; ++L) {
      unsigned Kind = Next() % 10;
      std::size_t Len = Kind == 0 ? 150 + Next() % 300 : Next() % 80;  // some longer than a piece
      if (Next() % 4 == 0) Bytes += "--------";
      if (Next() % 16 == 0) Bytes += "\r";
      for (std::size_t I = 0; I < Len; ++I) {
        unsigned R = Next() % 64;
        Bytes.push_back(R == 0 ? '\r' : R == 1 ? '-' : R == 2 && Round % 5 == 0 ? '\x1A' : static_cast<char>('a' + R % 26));
      }
      Bytes += Next() % 3 ? "\r\n" : "\n";
    }
    bool Text = Round % 4 != 3;
    WriteFile(Path("K"), Bytes);
    TStream *S = StreamOpen(Path("K").c_str(), Text ? "rt" : "rb");
    ASSERT_NE(S, nullptr);
    TModel Model;
    Model.Bytes = Bytes;
    Model.Text = Text;
    const int Sizes[] = {200, 200, 200, 2, 3, 40, 66, 67, 130};
    for (int Call = 0; Call < 100000; ++Call) {
      int N = Sizes[Next() % (sizeof Sizes / sizeof Sizes[0])];
      char First = Next() % 8 ? '-' : 'a';
      StreamSkipLines(S, N, First);
      Model.Skip(N, First);
      SCOPED_TRACE("round " + std::to_string(Round) + " call " + std::to_string(Call));
      bool Has = false;
      ASSERT_NO_FATAL_FAILURE(Has = SameNextLine(S, Model, N));
      if (!Has) break;
    }
    StreamClose(S);
  }
}

}  // namespace
