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
