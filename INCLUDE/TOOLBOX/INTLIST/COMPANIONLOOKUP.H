// intshow's answers from the companion lists: entries and tables, read from
// the list at the time of the query, shown by the rules of the interrupt
// entries.
#ifndef TOOLBOX_INTLIST_COMPANIONLOOKUP_H
#define TOOLBOX_INTLIST_COMPANIONLOOKUP_H

#include <string>
#include <vector>

#include "TOOLBOX/INTLIST/LOOKUP.H"

#include "TOOLBOX/INTLIST/COMPANION.H"
#include "TOOLBOX/INTLIST/LISTTEXT.H"

// True when Text (code page 437) is a reference into a companion list or
// one of its tables ("PORT 60", "#P0001").
bool IsCompanionQuery(const std::string &Text);

// The lines that answer Text, every one read before the call returns: the
// exact matches in full (their summary row, then their lines from the title
// line to the line before the next separator line), then the rows of the
// others; without an exact match one other in full, several as rows. A
// table: its lines. LOOKUP_NOTHING, LOOKUP_FAILED (the list is missing or
// unreadable): Why tells.
TLookupStatus FindCompanion(const std::string &Text, const TFilter &Filter, TShow Show,
                            std::vector<std::string> &Lines, std::string &Why);

// The search in the companion lists beside the interrupt list: the entries
// whose title line Filter accepts, list after list (ports, memory, CMOS,
// MSRs, I2C, far calls), each in its order; as rows, or in full with
// SHOW_ALL_FULL. A list that is not there is passed over. LOOKUP_FAILED
// when one is there but cannot be read: Why tells.
TLookupStatus SearchCompanions(const TFilter &Filter, TShow Show, std::vector<std::string> &Lines,
                               std::string &Why);

#endif
