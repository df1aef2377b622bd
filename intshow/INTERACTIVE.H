// intshow -i: the browser on the full screen of the terminal.
#ifndef INTSHOW_INTERACTIVE_H
#define INTSHOW_INTERACTIVE_H

#include <functional>
#include <string>

enum TBrowseEnd {
  BROWSE_DONE,       // the user quit
  BROWSE_NO_SCREEN,  // the terminal cannot show it (Why): nothing was drawn
  BROWSE_NOTHING,    // the first page has nothing (Why): nothing was drawn
  BROWSE_FAILED,     // the lists could not be read (Why): nothing was drawn
};

struct TBrowseStart {
  std::string Reference;  // the first page: its answer; or
  std::string Search;     // the search of these words; or, both empty, the index
  std::string ListName, IndexName;
  bool NoColour = false;
  // What is typed (UTF-8 at a UTF-8 terminal) in the list's code page.
  std::function<std::string(const std::string &)> ToList;
};

// Runs the browser until the user quits it; the terminal is then as it was.
TBrowseEnd Browse(const TBrowseStart &Start, std::string &Why);

#endif
