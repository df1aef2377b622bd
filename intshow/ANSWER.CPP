#include "ANSWER.H"

#include <vector>

#include "TOOLBOX/INTLIST/COMPANIONLOOKUP.H"

namespace {

// One reading of the answer through the index into Lines. Changed is set,
// and the result is of no use, when the list changed while it was read.
TLookupStatus ReadAnswer(const TQuery &Q, const char *ListName, const char *IndexName,
                         std::vector<std::string> &Lines, std::string &Why, bool &Changed) {
  TIntListFiles Files;
  Changed = false;
  if (!Files.Open(ListName, IndexName, Why)) {
    Changed = Why == CHANGED;
    return LOOKUP_FAILED;
  }
  auto Keep = [&Lines](const std::string &L) { Lines.push_back(L); };
  if (Q.HaveRef && Q.Ref.Kind == REF_TABLE) {
    bool ReadFailed = false;
    if (!Files.TableLines(Q.Ref.Table, Keep, &ReadFailed)) {
      Changed = !Files.Unchanged();
      if (ReadFailed) {
        Why = "cannot read the interrupt list " + Files.ListHost();
        return LOOKUP_FAILED;
      }
      Why = "no table " + Q.Ref.Text;
      return LOOKUP_NOTHING;
    }
    Changed = !Files.Unchanged();
    return LOOKUP_FOUND;
  }
  TAnswer Answer;
  TLookupStatus S = FindEntries(Files, Q.HaveRef ? &Q.Ref : nullptr, Q.Filter, Q.Show, Answer, Why);
  if (S != LOOKUP_FOUND && !Files.Unchanged()) {
    Changed = true;
    return LOOKUP_FAILED;
  }
  if (S == LOOKUP_STALE || S == LOOKUP_FAILED) return LOOKUP_FAILED;
  // A search looks in the companion lists too, after the interrupt list.
  std::vector<std::string> CompanionLines;
  if (!Q.HaveRef && !Q.Filter.Words.empty()) {
    std::string CompanionWhy;
    TLookupStatus C = SearchCompanions(Q.Filter, Q.Show, CompanionLines, CompanionWhy);
    if (C == LOOKUP_FAILED) {
      Why = CompanionWhy;
      return LOOKUP_FAILED;
    }
    if (C == LOOKUP_FOUND && S == LOOKUP_NOTHING) S = LOOKUP_FOUND;
  }
  if (S == LOOKUP_NOTHING) {
    Why = NothingFound(Q.HaveRef ? &Q.Ref : nullptr, Q.Search);
    return LOOKUP_NOTHING;
  }
  bool First = true;
  for (const TFound &F : Answer.Full) {
    if (!First) Lines.push_back("");
    First = false;
    Lines.push_back(EntryRow(F));
    if (!Files.EntryLines(F, Keep)) {
      Changed = !Files.Unchanged();
      Why = "cannot read the interrupt list " + Files.ListHost();
      return LOOKUP_FAILED;
    }
  }
  if (!Answer.Full.empty() && !Answer.Rows.empty()) Lines.push_back("");
  TFound Row;
  for (std::size_t I = 0; I < Answer.Rows.size(); ++I) {
    if (!AnswerRow(Files, Answer, I, Row)) {
      Changed = !Files.Unchanged();
      Why = "cannot read the index " + Files.IndexHost();
      return LOOKUP_FAILED;
    }
    Lines.push_back(EntryRow(Row));
  }
  if (!CompanionLines.empty() && (!Answer.Full.empty() || !Answer.Rows.empty()) && Q.Show == SHOW_ALL_FULL)
    Lines.push_back("");
  Lines.insert(Lines.end(), CompanionLines.begin(), CompanionLines.end());
  Changed = !Files.Unchanged();
  return LOOKUP_FOUND;
}

}  // namespace

TLookupStatus AnswerQuery(const TQuery &Q, const char *ListName, const char *IndexName,
                          const std::function<void(const std::string &)> &Line, std::string &Why) {
  std::vector<std::string> Lines;
  if (!Q.Companion.empty()) {
    // Read from the list as it is now, whole, by the companion reader.
    TLookupStatus S = FindCompanion(Q.Companion, Q.Filter, Q.Show, Lines, Why);
    if (S != LOOKUP_FOUND) return S == LOOKUP_NOTHING ? S : LOOKUP_FAILED;
  } else {
    // The answer is read whole from one version of the list before any of
    // it is handed on; a list changed while it was read is read again.
    bool Changed = true;
    for (int Try = 0; Try < 3 && Changed; ++Try) {
      Lines.clear();
      TLookupStatus S = ReadAnswer(Q, ListName, IndexName, Lines, Why, Changed);
      if (!Changed && S != LOOKUP_FOUND) return S;
    }
    if (Changed) {
      Why = CHANGED;
      return LOOKUP_FAILED;
    }
  }
  for (const std::string &L : Lines) Line(L);
  return LOOKUP_FOUND;
}
