// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// No pager on Windows. The console keeps what was written in its own
// scroll-back (a screen buffer of thousands of lines, scrolled with the
// mouse or the keyboard), and Windows has no pager that would serve better:
// more.com waits at every screen, cannot go back, and does not quit by
// itself when the text fits one screen, and less is rarely installed. So
// standard output goes to the console as ever.
#include "PLATFORM/PAGER.H"

bool PagerStart(const std::string &) { return false; }

bool PagerStarted() { return false; }

void PagerEnd() {}
