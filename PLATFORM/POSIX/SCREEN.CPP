// The full screen on ncurses (its wide-character library), on the terminal
// of standard input and output. The library is loaded when the screen is
// first asked for, as SQLite is: the lookups, which never draw a screen,
// load no more at their start than before.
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

#include "PLATFORM/LIBRARY.H"

namespace {

const char CURSES_LIBRARY[] = "libncursesw.so.6";

// The calls of the library, by their names there (some of them are also
// macros of its header: the members have names of their own).
#define CURSES_CALLS(X)                                              \
  X(Newterm, "newterm", SCREEN *(*)(const char *, FILE *, FILE *))   \
  X(Endwin, "endwin", int (*)())                                     \
  X(Delscreen, "delscreen", void (*)(SCREEN *))                      \
  X(Tigetstr, "tigetstr", char *(*)(const char *))                   \
  X(Cbreak, "cbreak", int (*)())                                     \
  X(Noecho, "noecho", int (*)())                                     \
  X(Nonl, "nonl", int (*)())                                         \
  X(Keypad, "keypad", int (*)(WINDOW *, bool))                       \
  X(SetEscdelay, "set_escdelay", int (*)(int))                       \
  X(CursSet, "curs_set", int (*)(int))                               \
  X(Mouseinterval, "mouseinterval", int (*)(int))                    \
  X(Mousemask, "mousemask", mmask_t (*)(mmask_t, mmask_t *))         \
  X(Getmouse, "getmouse", int (*)(MEVENT *))                         \
  X(HasColors, "has_colors", bool (*)())                             \
  X(StartColor, "start_color", int (*)())                            \
  X(UseDefaultColors, "use_default_colors", int (*)())               \
  X(InitPair, "init_pair", int (*)(short, short, short))             \
  X(Werase, "werase", int (*)(WINDOW *))                             \
  X(Wrefresh, "wrefresh", int (*)(WINDOW *))                         \
  X(Wmove, "wmove", int (*)(WINDOW *, int, int))                     \
  X(Waddnwstr, "waddnwstr", int (*)(WINDOW *, const wchar_t *, int)) \
  X(Wattrset, "wattrset", int (*)(WINDOW *, int))                    \
  X(WgetWch, "wget_wch", int (*)(WINDOW *, wint_t *))                \
  X(Stdscr, "stdscr", WINDOW **)                                     \
  X(Lines, "LINES", int *)                                           \
  X(Cols, "COLS", int *)

struct TCurses {
#define CURSES_MEMBER(Member, Name, Signature) \
  using Member##Call = Signature;              \
  Member##Call Member = nullptr;
  CURSES_CALLS(CURSES_MEMBER)
#undef CURSES_MEMBER
};

// Null when the library or one of its calls is not there.
const TCurses *Curses() {
  static TCurses Calls;
  static int State = 0;  // 0 not tried, 1 loaded, -1 missing
  if (State == 0) {
    void *Library = LibraryLoad(CURSES_LIBRARY);
    State = Library != nullptr ? 1 : -1;
#define CURSES_FIND(Member, Name, Type)                                  \
  if (State == 1) {                                                      \
    Calls.Member = reinterpret_cast<Type>(LibrarySymbol(Library, Name)); \
    if (Calls.Member == nullptr) State = -1;                             \
  }
    CURSES_CALLS(CURSES_FIND)
#undef CURSES_FIND
  }
  return State == 1 ? &Calls : nullptr;
}

const TCurses *Lib = nullptr;  // once the screen has started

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
  char *S = Lib->Tigetstr(Capability);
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
  Lib = Curses();
  if (Lib == nullptr) {
    Why = std::string("the terminal library (") + CURSES_LIBRARY + ") is not installed";
    return false;
  }
  Screen = Lib->Newterm(nullptr, stdout, stdin);
  if (Screen == nullptr) {
    Why = std::string("the terminal TERM=") + Term + " is not known here";
    return false;
  }
  char *Address = Lib->Tigetstr("cup");
  if (Address == nullptr || Address == reinterpret_cast<char *>(-1)) {
    Lib->Endwin();
    Lib->Delscreen(Screen);
    Screen = nullptr;
    Why = std::string("the terminal (TERM=") + Term + ") cannot place text on its screen";
    return false;
  }
  RestoreLength = 0;
  AddRestore("sgr0");
  AddRestore("rmkx");
  AddRestore("cnorm");
  AddRestore("rmcup");
  Lib->Cbreak();
  Lib->Noecho();
  Lib->Nonl();
  Lib->Keypad(*Lib->Stdscr, TRUE);
  Lib->SetEscdelay(25);
  Lib->CursSet(0);
  // Clicks where the terminal reports them; the modes of the report are
  // left on the way out too.
  Lib->Mouseinterval(0);
  if (Lib->Mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, nullptr) != 0) {
    const char Off[] = "\033[?1006l\033[?1000l";
    std::memmove(Restore + (sizeof Off - 1), Restore, RestoreLength);
    std::memcpy(Restore, Off, sizeof Off - 1);
    RestoreLength += sizeof Off - 1;
  }
  Colour = !NoColour && Lib->HasColors();
  if (Colour) {
    Lib->StartColor();
    Lib->UseDefaultColors();
    Lib->InitPair(1, COLOR_CYAN, -1);
    Lib->InitPair(2, COLOR_BLACK, COLOR_YELLOW);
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
  Lib->Mousemask(0, nullptr);
  Lib->CursSet(1);
  Lib->Endwin();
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
  Lib->Delscreen(Screen);
  Screen = nullptr;
}

void ScreenSize(int &Rows, int &Columns) {
  Rows = Started ? *Lib->Lines : 0;
  Columns = Started ? *Lib->Cols : 0;
}

void ScreenClear() {
  if (Started) Lib->Werase(*Lib->Stdscr);
}

void ScreenPut(int Row, int Column, const std::string &Text, int A) {
  if (!Started || Row < 0 || Row >= *Lib->Lines || Column < 0 || Column >= *Lib->Cols) return;
  std::wstring W = Wide(Text);
  int Room = *Lib->Cols - Column;
  WINDOW *Window = *Lib->Stdscr;
  Lib->Wattrset(Window, Attributes(A));
  if (Lib->Wmove(Window, Row, Column) != ERR)
    Lib->Waddnwstr(Window, W.c_str(), static_cast<int>(W.size()) < Room ? static_cast<int>(W.size()) : Room);
  Lib->Wattrset(Window, A_NORMAL);
}

void ScreenCursor(int Row, int Column, bool Visible) {
  if (!Started) return;
  Lib->CursSet(Visible ? 1 : 0);
  if (Visible) Lib->Wmove(*Lib->Stdscr, Row, Column);
}

void ScreenShow() {
  if (Started) Lib->Wrefresh(*Lib->Stdscr);
}

TScreenKey ScreenReadKey() {
  TScreenKey K;
  if (!Started) {
    K.Code = SCREEN_KEY_END_OF_INPUT;
    return K;
  }
  for (;;) {
    wint_t Got = 0;
    int R = Lib->WgetWch(*Lib->Stdscr, &Got);
    if (R == ERR) {
      K.Code = SCREEN_KEY_END_OF_INPUT;
      return K;
    }
    if (R == KEY_CODE_YES) {
      switch (Got) {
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
          if (Lib->Getmouse(&E) == OK && (E.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) {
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
    switch (Got) {
      case L'\t': K.Code = SCREEN_KEY_TAB; return K;
      case L'\r': case L'\n': K.Code = SCREEN_KEY_ENTER; return K;
      case 8: case 127: K.Code = SCREEN_KEY_BACKSPACE; return K;
      case 27: K.Code = SCREEN_KEY_ESCAPE; return K;
      default: K.Code = static_cast<int>(Got); return K;
    }
  }
}
