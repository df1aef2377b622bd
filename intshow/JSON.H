// intshow --json: an answer as one JSON document (doc/intshow.schema.json),
// found by the same rules as the text answer, with what a tool needs of
// each entry: where it stands, its key, why it is in the answer, its text,
// its tables, what its SeeAlso items lead to, its place in the offline site.
#ifndef INTSHOW_JSON_H
#define INTSHOW_JSON_H

#include <string>

#include "TOOLBOX/INTLIST/LOOKUP.H"

// The version of the documents' schema ("version" of every document).
const int JSON_ANSWER_VERSION = 1;

struct TJsonQuery {
  const TReference *Ref = nullptr;  // an interrupt reference or a table of the interrupt list
  std::string Companion;            // else a reference into a companion list or its table (code page 437)
  std::string Words;                // the reference as given
  TFilter Filter;
  std::string Search;               // -s as given
  bool List = false;                // -l
  TShow Show = SHOW_BY_RULE;
};

// The answer to Query as a document in Out. LOOKUP_FOUND, else Why holds the
// message the text answer gives: LOOKUP_NOTHING (nothing found),
// LOOKUP_STALE or LOOKUP_FAILED (a failure). Out is empty unless found.
// An interrupt reference is answered from the index and the lines it needs,
// the rest (and what that cannot tell for sure) from the lists read whole;
// Whole reads them whole for every answer. Both give the same document.
TLookupStatus JsonAnswer(const TJsonQuery &Query, const char *ListName, const char *IndexName, std::string &Out,
                         std::string &Why, bool Whole = false);

#endif
