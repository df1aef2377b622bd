// The terminal as a full screen: lines drawn with attributes, keys, clicks
// and size changes read as events. The terminal is given back exactly as it
// was (the alternate screen left, the cursor shown, its modes reset) on
// every way out: ScreenStop, the end of the process, a break, SIGTERM or
// SIGHUP (the terminal closed), a crash (then the signal's own action).
//
//   std::string Why;
//   if (!ScreenStart(Why)) ... Why ...
//   for (;;) { ScreenClear(); ScreenPut(...); ScreenShow(); TScreenKey K = ScreenReadKey(); ... }
//   ScreenStop();
#ifndef PLATFORM_SCREEN_H
#define PLATFORM_SCREEN_H

#include <string>

// How a piece of text is drawn; several may be or-ed.
const int SCREEN_PLAIN = 0;
const int SCREEN_LINK = 1;     // a link: coloured, or underlined without colour
const int SCREEN_CURRENT = 2;  // the link chosen: reversed
const int SCREEN_MATCH = 4;    // a word found: standing out
const int SCREEN_STATUS = 8;   // the status line: reversed

// The keys that are no character; characters are their code (Unicode).
enum : int {
  SCREEN_KEY_NONE = -1,
  SCREEN_KEY_UP = 0x110000,
  SCREEN_KEY_DOWN,
  SCREEN_KEY_LEFT,
  SCREEN_KEY_RIGHT,
  SCREEN_KEY_PAGE_UP,
  SCREEN_KEY_PAGE_DOWN,
  SCREEN_KEY_HOME,
  SCREEN_KEY_END,
  SCREEN_KEY_BACKSPACE,
  SCREEN_KEY_ENTER,
  SCREEN_KEY_TAB,
  SCREEN_KEY_BACK_TAB,  // Shift-Tab
  SCREEN_KEY_ESCAPE,
  SCREEN_KEY_RESIZE,    // the size changed: draw again
  SCREEN_KEY_CLICK,     // a click of the first button at Row, Column
  SCREEN_KEY_END_OF_INPUT,
};

struct TScreenKey {
  int Code = SCREEN_KEY_NONE;
  int Row = 0, Column = 0;  // of a click
};

// Takes the terminal on standard input and output. False, with Why, when
// it cannot be (no terminal, a terminal that cannot address its screen
// such as TERM=dumb, a system without it). NoColour: links underlined, no
// colour.
bool ScreenStart(bool NoColour, std::string &Why);

// Gives the terminal back as it was. Nothing when not started.
void ScreenStop();

void ScreenSize(int &Rows, int &Columns);
void ScreenClear();
// Draws Text (UTF-8, one column a character) at Row from Column, cut at
// the edge of the screen.
void ScreenPut(int Row, int Column, const std::string &Text, int Attributes);
// The cursor at a place (a line being typed), or hidden.
void ScreenCursor(int Row, int Column, bool Visible);
// Makes the screen show what was drawn.
void ScreenShow();
// Waits for the next key, click or size change.
TScreenKey ScreenReadKey();

#endif
