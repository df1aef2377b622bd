#include "TOOLBOX/INTLIST/COMPANIONLOOKUP.H"

#include <algorithm>

#include "TOOLBOX/INTLIST/COMPANION.H"
#include "TOOLBOX/INTLIST/LISTTEXT.H"
#include "PLATFORM/DOSNAME.H"
#include "TOOLBOX/INTLIST/INDEX.H"

namespace {

// The summary row of a companion entry: its title line, each tab three
// blanks, as the index shows titles.
std::string Row(const std::string &Title) {
  std::string Out;
  for (char C : Title) Out += C == '\t' ? std::string(3, ' ') : std::string(1, C);
  return Out;
}

// The lines of an entry shown in full: its row, then its lines from the
// one after its title line to the line before the next separator line.
void FullEntry(const TListText &List, const TCompanionEntry &E, std::vector<std::string> &Lines) {
  Lines.push_back(Row(E.Title));
  const TListSection &Sec = List.Sections[E.Section];
  for (std::size_t N = Sec.FirstLine + 1; N < Sec.EndLine; ++N) Lines.push_back(List.Line(N));
}

bool LoadList(int List, TListText &Text, std::string &Why, bool *Missing = nullptr) {
  char Name[INTLIST_NAME_SIZE];
  IntListFileName(Name, COMPANION_LISTS[List].File);
  if (Name[0] == '\0') {
    Why = std::string("the name of ") + COMPANION_LISTS[List].File + " does not fit";
    return false;
  }
  TListLoad Got = Text.Read(Name);
  if (Got == LIST_READ) return true;
  if (Missing != nullptr) *Missing = Got == LIST_MISSING;
  std::string Host;
  if (!DosNameToHost(Name, false, Host)) Host = Name;
  Why = ListTrouble(Got, "companion list", Host);
  return false;
}

}  // namespace

bool IsCompanionQuery(const std::string &Text) {
  TCompanionRef Ref;
  int List;
  std::string Number;
  return ParseCompanionReference(Text, Ref) || ParseCompanionTable(Text, List, Number);
}

TLookupStatus FindCompanion(const std::string &Text, const TFilter &Filter, TShow Show,
                            std::vector<std::string> &Lines, std::string &Why) {
  Lines.clear();
  TListText List;
  int Table = -1;
  std::string Number;
  if (ParseCompanionTable(Text, Table, Number)) {
    if (!LoadList(Table, List, Why)) return LOOKUP_FAILED;
    std::size_t T = List.FindTable(Number);
    if (T == std::string::npos) {
      Why = "no table #" + Number;
      return LOOKUP_NOTHING;
    }
    for (std::size_t N = List.Tables[T].FirstLine; N < List.Tables[T].EndLine; ++N) Lines.push_back(List.Line(N));
    return LOOKUP_FOUND;
  }

  TCompanionRef Ref;
  if (!ParseCompanionReference(Text, Ref)) {
    Why = "not a reference: " + CutForMessage(Text);
    return LOOKUP_FAILED;
  }
  if (!LoadList(Ref.Key.List, List, Why)) return LOOKUP_FAILED;
  std::vector<TCompanionEntry> Entries = CompanionEntries(List, Ref.Key.List);
  std::vector<TChoice> Choices = AnswerCompanion(Entries, Ref, Show, &Filter);
  std::vector<std::size_t> Full, Rows;
  for (const TChoice &C : Choices) (C.Full ? Full : Rows).push_back(C.Item);
  if (Full.empty() && Rows.empty()) {
    Why = "no entry for " + CutForMessage(Text);
    return LOOKUP_NOTHING;
  }
  bool First = true;
  for (std::size_t M : Full) {
    if (!First) Lines.push_back("");
    First = false;
    FullEntry(List, Entries[M], Lines);
  }
  if (!Full.empty() && !Rows.empty()) Lines.push_back("");
  for (std::size_t M : Rows) Lines.push_back(Row(Entries[M].Title));
  return LOOKUP_FOUND;
}

TLookupStatus SearchCompanions(const TFilter &Filter, TShow Show, std::vector<std::string> &Lines,
                               std::string &Why) {
  Lines.clear();
  bool Any = false;
  for (int L = 0; L < COMPANION_COUNT; ++L) {
    TListText List;
    bool Missing = false;
    if (!LoadList(L, List, Why, &Missing)) {
      if (Missing) continue;
      return LOOKUP_FAILED;
    }
    auto Accepted = [&Filter](char Category, const char *Title) { return Filter.Accepts(Category, Title); };
    for (const TCompanionEntry &E : CompanionEntries(List, L, Accepted)) {
      if (Show == SHOW_ALL_FULL) {
        if (Any) Lines.push_back("");
        FullEntry(List, E, Lines);
      } else {
        Lines.push_back(Row(E.Title));
      }
      Any = true;
    }
  }
  return Any ? LOOKUP_FOUND : LOOKUP_NOTHING;
}
