// The full screen on ncurses (its wide-character library), on the terminal
// of standard input and output.
#include "PLATFORM/SCREEN.H"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool Started = false;
bool AtExitSet = false;
bool Utf8 = false;
bool Colour = false;
SCREEN *Screen = nullptr;
struct termios Saved;
bool HaveSaved = false;

// What gives the terminal back, written from a signal handler: only
// async-signal-safe calls there (write, tcsetattr), so the sequences are
// made at the start.
char Restore[512];
std::size_t RestoreLength = 0;
volatile std::sig_atomic_t Restoring = 0;

const int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction Previous[sizeof SIGNALS / sizeof SIGNALS[0]];

void AddRestore(const char *Capability) {
  char *S = tigetstr(const_cast<char *>(Capability));
  if (S == nullptr || S == reinterpret_cast<char *>(-1)) return;
  std::size_t N = std::strlen(S);
  if (RestoreLength + N >= sizeof Restore) return;
  std::memcpy(Restore + RestoreLength, S, N);
  RestoreLength += N;
}

// The terminal given back from a signal: the modes as they were, then the
// sequences that leave the screen's modes.
void RestoreFromSignal() {
  if (!Started || Restoring) return;
  Restoring = 1;
  if (HaveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
  std::size_t Done = 0;
  while (Done < RestoreLength) {
    ssize_t W = write(STDOUT_FILENO, Restore + Done, RestoreLength - Done);
    if (W <= 0) break;
    Done += static_cast<std::size_t>(W);
  }
}

// The terminal given back, then the signal's own action: the process ends
// as it would have without the screen (a crash dumps its core, a break or
// a closed terminal ends it by that signal).
void OnSignal(int Signal) {
  RestoreFromSignal();
  signal(Signal, SIG_DFL);
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, Signal);
  sigprocmask(SIG_UNBLOCK, &Set, nullptr);
  raise(Signal);
}

void StopAtExit() { ScreenStop(); }

int Attributes(int A) {
  int Out = A_NORMAL;
  if (A & SCREEN_LINK) Out |= Colour ? COLOR_PAIR(1) : A_UNDERLINE;
  if (A & SCREEN_CURRENT) Out |= A_REVERSE;
  if (A & SCREEN_MATCH) Out |= Colour ? COLOR_PAIR(2) | A_BOLD : A_BOLD | A_STANDOUT;
  if (A & SCREEN_STATUS) Out |= A_REVERSE;
  return Out;
}

// The characters of UTF-8 Text; a malformed byte is one '?'.
std::wstring Wide(const std::string &Text) {
  std::wstring Out;
  for (std::size_t I = 0; I < Text.size();) {
    unsigned char C = static_cast<unsigned char>(Text[I]);
    std::size_t Len = C < 0x80 ? 1 : (C & 0xE0) == 0xC0 ? 2 : (C & 0xF0) == 0xE0 ? 3 : (C & 0xF8) == 0xF0 ? 4 : 0;
    if (Len == 0 || I + Len > Text.size()) {
      Out.push_back(L'?');
      ++I;
      continue;
    }
    unsigned long Code = Len == 1 ? C : Len == 2 ? C & 0x1F : Len == 3 ? C & 0x0F : C & 0x07;
    bool Bad = false;
    for (std::size_t K = 1; K < Len; ++K) {
      unsigned char D = static_cast<unsigned char>(Text[I + K]);
      if ((D & 0xC0) != 0x80) Bad = true;
      Code = (Code << 6) | (D & 0x3F);
    }
    if (Bad) {
      Out.push_back(L'?');
      ++I;
      continue;
    }
    // A terminal that is not UTF-8 gets ASCII alone.
    Out.push_back(Code < 0x80 || Utf8 ? static_cast<wchar_t>(Code) : L'?');
    I += Len;
  }
  return Out;
}

}  // namespace

bool ScreenStart(bool NoColour, std::string &Why) {
  if (Started) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    Why = "standard input and output are not both a terminal";
    return false;
  }
  const char *Term = std::getenv("TERM");
  if (Term == nullptr || *Term == '\0' || std::strcmp(Term, "dumb") == 0) {
    Why = std::string("the terminal (TERM=") + (Term != nullptr ? Term : "") + ") cannot place text on its screen";
    return false;
  }
  std::setlocale(LC_ALL, "");
  Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  HaveSaved = tcgetattr(STDIN_FILENO, &Saved) == 0;
  Screen = newterm(nullptr, stdout, stdin);
  if (Screen == nullptr) {
    Why = std::string("the terminal TERM=") + Term + " is not known here";
    return false;
  }
  if (tigetstr(const_cast<char *>("cup")) == nullptr || tigetstr(const_cast<char *>("cup")) == reinterpret_cast<char *>(-1)) {
    endwin();
    delscreen(Screen);
    Screen = nullptr;
    Why = std::string("the terminal (TERM=") + Term + ") cannot place text on its screen";
    return false;
  }
  RestoreLength = 0;
  AddRestore("sgr0");
  AddRestore("rmkx");
  AddRestore("cnorm");
  AddRestore("rmcup");
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  // Clicks where the terminal reports them; the modes of the report are
  // left on the way out too.
  mouseinterval(0);
  if (mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, nullptr) != 0) {
    const char Off[] = "\033[?1006l\033[?1000l";
    std::memmove(Restore + (sizeof Off - 1), Restore, RestoreLength);
    std::memcpy(Restore, Off, sizeof Off - 1);
    RestoreLength += sizeof Off - 1;
  }
  Colour = !NoColour && has_colors();
  if (Colour) {
    start_color();
    use_default_colors();
    init_pair(1, COLOR_CYAN, -1);
    init_pair(2, COLOR_BLACK, COLOR_YELLOW);
  }
  Started = true;
  for (std::size_t I = 0; I < sizeof SIGNALS / sizeof SIGNALS[0]; ++I) {
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESETHAND;
    sigaction(SIGNALS[I], &Action, &Previous[I]);
  }
  if (!AtExitSet) {
    std::atexit(StopAtExit);
    AtExitSet = true;
  }
  return true;
}

void ScreenStop() {
  if (!Started) return;
  Started = false;
  for (std::size_t I = 0; I < sizeof SIGNALS / sizeof SIGNALS[0]; ++I) sigaction(SIGNALS[I], &Previous[I], nullptr);
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  // endwin leaves the alternate screen; the rest is said again in case
  // the terminal description lacks it.
  std::fflush(stdout);
  std::size_t Done = 0;
  while (Done < RestoreLength) {
    ssize_t W = write(STDOUT_FILENO, Restore + Done, RestoreLength - Done);
    if (W <= 0) break;
    Done += static_cast<std::size_t>(W);
  }
  if (HaveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
  delscreen(Screen);
  Screen = nullptr;
}

void ScreenSize(int &Rows, int &Columns) {
  Rows = LINES;
  Columns = COLS;
}

void ScreenClear() { erase(); }

void ScreenPut(int Row, int Column, const std::string &Text, int A) {
  if (Row < 0 || Row >= LINES || Column < 0 || Column >= COLS) return;
  std::wstring W = Wide(Text);
  int Room = COLS - Column;
  attrset(Attributes(A));
  mvaddnwstr(Row, Column, W.c_str(), static_cast<int>(W.size()) < Room ? static_cast<int>(W.size()) : Room);
  attrset(A_NORMAL);
}

void ScreenCursor(int Row, int Column, bool Visible) {
  curs_set(Visible ? 1 : 0);
  if (Visible) move(Row, Column);
}

void ScreenShow() { refresh(); }

TScreenKey ScreenReadKey() {
  TScreenKey K;
  for (;;) {
    wint_t C = 0;
    int R = get_wch(&C);
    if (R == ERR) {
      K.Code = SCREEN_KEY_END_OF_INPUT;
      return K;
    }
    if (R == KEY_CODE_YES) {
      switch (C) {
        case KEY_UP: K.Code = SCREEN_KEY_UP; return K;
        case KEY_DOWN: K.Code = SCREEN_KEY_DOWN; return K;
        case KEY_LEFT: K.Code = SCREEN_KEY_LEFT; return K;
        case KEY_RIGHT: K.Code = SCREEN_KEY_RIGHT; return K;
        case KEY_PPAGE: K.Code = SCREEN_KEY_PAGE_UP; return K;
        case KEY_NPAGE: K.Code = SCREEN_KEY_PAGE_DOWN; return K;
        case KEY_HOME: K.Code = SCREEN_KEY_HOME; return K;
        case KEY_END: K.Code = SCREEN_KEY_END; return K;
        case KEY_BACKSPACE: K.Code = SCREEN_KEY_BACKSPACE; return K;
        case KEY_ENTER: K.Code = SCREEN_KEY_ENTER; return K;
        case KEY_BTAB: K.Code = SCREEN_KEY_BACK_TAB; return K;
        case KEY_RESIZE: K.Code = SCREEN_KEY_RESIZE; return K;
        case KEY_MOUSE: {
          MEVENT E;
          if (getmouse(&E) == OK && (E.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) {
            K.Code = SCREEN_KEY_CLICK;
            K.Row = E.y;
            K.Column = E.x;
            return K;
          }
          continue;
        }
        default: continue;
      }
    }
    switch (C) {
      case L'\t': K.Code = SCREEN_KEY_TAB; return K;
      case L'\r': case L'\n': K.Code = SCREEN_KEY_ENTER; return K;
      case 8: case 127: K.Code = SCREEN_KEY_BACKSPACE; return K;
      case 27: K.Code = SCREEN_KEY_ESCAPE; return K;
      default: K.Code = static_cast<int>(C); return K;
    }
  }
}
