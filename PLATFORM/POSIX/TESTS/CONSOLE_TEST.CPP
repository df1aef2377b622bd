#include <cerrno>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "TESTSUPPORT/RUN.H"
#include "PLATFORM/CONSOLE.H"

namespace {

struct TEnv {
  const char *Term;
  const char *NoColor;
  const char *Lang;
};

// Runs Draw in a child whose standard error is a pipe or a terminal, and
// gives back what reached it.
std::string Capture(bool Terminal, const TEnv &Env, const std::function<void()> &Draw) {
  int Read = -1, Write = -1;
  if (Terminal) {
    termios Raw{};
    cfmakeraw(&Raw);
    if (openpty(&Read, &Write, nullptr, &Raw, nullptr) != 0) std::abort();
  } else {
    int P[2];
    if (pipe(P) != 0) std::abort();
    Read = P[0];
    Write = P[1];
  }
  pid_t Pid = fork();
  if (Pid == 0) {
    dup2(Write, 2);
    SetEnv("TERM", Env.Term);
    SetEnv("NO_COLOR", Env.NoColor);
    SetEnv("LANG", Env.Lang);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    ConsoleRedetect();
    Draw();
    _exit(0);
  }
  close(Write);
  std::string Out;
  char Buf[4096];
  for (;;) {
    ssize_t N = read(Read, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Out.append(Buf, static_cast<std::size_t>(N));
  }
  close(Read);
  waitpid(Pid, nullptr, 0);
  return Out;
}

const TEnv Xterm{"xterm", nullptr, "C"};

TEST(ConsoleTerminal, AttributesBecomeAnsiColours) {
  // Blue (DOS 1) is ANSI 4, red (DOS 4) is ANSI 1, cyan (3) is ANSI 6.
  struct {
    int Attr;
    const char *Seq;
  } Cases[] = {
      {0x1F, "\x1b[0;97;44m"}, {0x4C, "\x1b[0;91;41m"}, {0x07, "\x1b[0m"},
      {0x13, "\x1b[0;36;44m"}, {0x8E, "\x1b[0;93;40m"}, {0x70, "\x1b[0;30;47m"},
      {0x62, "\x1b[0;32;43m"},
  };
  for (const auto &Case : Cases)
    EXPECT_EQ(Capture(true, Xterm, [&] { textattr(Case.Attr); }), Case.Seq) << Case.Attr;
}

TEST(ConsoleTerminal, CursorCallsBecomeSequences) {
  std::string Out = Capture(true, Xterm, [] {
    clrscr();
    gotoxy(40, 1);
    clreol();
    textmode(3);
    cprintf("ab\r\n");
  });
  EXPECT_EQ(Out, "\x1b[2J\x1b[H\x1b[1;40H\x1b[Kab\r\n");
}

TEST(ConsoleTerminal, NoColorKeepsCursorControlOnly) {
  std::string Out = Capture(true, {"xterm", "1", "C"}, [] {
    textattr(0x1F);
    gotoxy(2, 3);
    clreol();
  });
  EXPECT_EQ(Out, "\x1b[3;2H\x1b[K");
  // An empty NO_COLOR does not count.
  EXPECT_EQ(Capture(true, {"xterm", "", "C"}, [] { textattr(0x1F); }), "\x1b[0;97;44m");
}

TEST(ConsoleTerminal, DumbTerminalGetsPlainText) {
  std::string Out = Capture(true, {"dumb", nullptr, "C"}, [] {
    textattr(0x1F);
    cprintf("x");
    gotoxy(4, 1);
    cprintf("y");
  });
  EXPECT_EQ(Out, "x  y");
}

TEST(ConsoleTerminal, Cp437IsShownInUtf8WhereTheLocaleIsUtf8) {
  auto Draw = [] {
    cprintf("\xF9\xE1");
    ConsoleWriteHost("\xC3\xA9");  // a host name in UTF-8 passes unchanged
  };
  EXPECT_EQ(Capture(true, {"xterm", nullptr, "C.UTF-8"}, Draw), "\u2219\u00DF\u00E9");
  EXPECT_EQ(Capture(true, {"xterm", nullptr, "C"}, Draw), "\xF9\xE1\xC3\xA9");
  EXPECT_EQ(Capture(false, {"xterm", nullptr, "C.UTF-8"}, Draw), "\u2219\u00DF\u00E9") << "a pipe too";
  EXPECT_EQ(Capture(false, {"xterm", nullptr, "C"}, Draw), "\xF9\xE1\xC3\xA9");
}

TEST(ConsolePlain, ColumnsAreCharacters) {
  // The blanks that stand for a cursor move count what the user sees.
  auto Draw = [] {
    cprintf("\xF9\xE1");
    gotoxy(10, 1);
    cprintf("X");
  };
  for (bool Terminal : {false, true}) {
    EXPECT_EQ(Capture(Terminal, {"dumb", nullptr, "C.UTF-8"}, Draw), "\u2219\u00DF" + std::string(7, ' ') + "X");
    EXPECT_EQ(Capture(Terminal, {"dumb", nullptr, "C"}, Draw), "\xF9\xE1" + std::string(7, ' ') + "X");
  }
}

TEST(ConsolePlain, HostLinesPassByteForByte) {
  auto Draw = [] {
    ConsoleWriteHostLine("./A\r\nB", 6);
    cprintf("x\r\n");
  };
  EXPECT_EQ(Capture(false, Xterm, Draw), "./A\r\nB\nx\n");
  EXPECT_EQ(Capture(true, Xterm, Draw), "./A\r\nB\r\nx\r\n");
}

TEST(ConsoleTerminal, ClearingTheRowOfADumbTerminalWritesBlanks) {
  std::string Out = Capture(true, {"dumb", nullptr, "C"}, [] {
    cprintf("abcdef\r");
    clreol();
    cprintf("xy");
    gotoxy(5, 1);
    clreol();
  });
  EXPECT_EQ(Out, "abcdef\r      \rxy  ");
  // Not on a pipe: a log reads naturally.
  EXPECT_EQ(Capture(false, {"dumb", nullptr, "C"}, [] {
              cprintf("abcdef\r");
              clreol();
            }),
            "abcdef\r");
}

TEST(ConsolePlain, CursorMovesBecomeBlanksAndLineEnds) {
  std::string Out = Capture(false, Xterm, [] {
    clrscr();
    textattr(31);
    gotoxy(1, 1);
    clreol();
    cprintf("abc");
    gotoxy(10, 1);
    cprintf("X");
    textattr(7);
    gotoxy(1, 4);
    cprintf("row4\r\n");
    gotoxy(3, 5);
    cprintf("Z");
    gotoxy(1, 2);  // backwards: nothing
    gotoxy(2, 5);  // backwards on the row: nothing
    cprintf("\r\n");
  });
  EXPECT_EQ(Out, "abc      X\n\n\nrow4\n  Z\n");
}

TEST(ConsolePlain, ClearScreenEndsAStartedRow) {
  EXPECT_EQ(Capture(false, Xterm, [] {
              cprintf("abc");
              clrscr();
              gotoxy(1, 2);
              cprintf("d");
            }),
            "abc\n\nd");
}

}  // namespace
