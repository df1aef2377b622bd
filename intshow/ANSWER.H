// The answer to a query as the terminal shows it, line by line: entries
// and tables of the interrupt list through its index, the companion lists,
// a search over all of them. The command line, the interactive browser and
// anything else that shows answers as text take them from here.
#ifndef INTSHOW_ANSWER_H
#define INTSHOW_ANSWER_H

#include <functional>
#include <string>

#include "TOOLBOX/INTLIST/LOOKUP.H"

struct TQuery {
  TFilter Filter;          // -s words, -c category
  std::string Search;      // the search text as given, for messages
  bool List = false;       // -l
  bool HaveRef = false;    // Ref holds a reference into the interrupt list
  TReference Ref;
  TShow Show = SHOW_BY_RULE;
  std::string Companion;   // or a reference into a companion list
};

// Hands the lines of Q's answer to Line, in order, every line from one
// version of the list (a list that changes while it is read is read
// again; CHANGED when it keeps changing). Nothing is handed on before the
// whole answer is verified. LOOKUP_NOTHING and LOOKUP_FAILED with Why, the
// message as the terminal shows it; Line has then been handed nothing, but
// for an answer too long to hold (megabytes): it is read a second time to
// be handed on, and a list changed in place between the two readings ends
// it with CHANGED after the verified part before the change.
// HeldBytes: the size of the longest answer held.
const std::size_t ANSWER_HELD_BYTES = 4u << 20;
TLookupStatus AnswerQuery(const TQuery &Q, const char *ListName, const char *IndexName,
                          const std::function<void(const std::string &)> &Line, std::string &Why,
                          std::size_t HeldBytes = ANSWER_HELD_BYTES);

#endif
