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

bool LoadList(int List, TListText &Text, std::string &Why) {
  char Name[INTLIST_NAME_SIZE];
  IntListFileName(Name, COMPANION_LISTS[List].File);
  if (Name[0] == '\0') {
    Why = std::string("the name of ") + COMPANION_LISTS[List].File + " does not fit";
    return false;
  }
  if (Text.Load(Name)) return true;
  std::string Host;
  if (!DosNameToHost(Name, false, Host)) Host = Name;
  Why = "no companion list " + Host;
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
  std::vector<TCompanionMatch> Exact, Other;
  for (const TCompanionMatch &M : MatchCompanion(Entries, Ref)) {
    const TCompanionEntry &E = Entries[M.Entry];
    if (Filter.Category != '\0' && List.Sections[E.Section].Category != Filter.Category) continue;
    if (!Filter.Search.empty() && !TextHolds(E.Title.c_str(), Filter.Search)) continue;
    (M.Exact ? Exact : Other).push_back(M);
  }
  std::vector<TCompanionMatch> Full, Rows;
  if (!Exact.empty()) {
    Full = Exact;
    Rows = Other;
  } else {
    (Other.size() == 1 ? Full : Rows) = Other;
  }
  if (Show == SHOW_ALL_FULL) {
    Full.insert(Full.end(), Rows.begin(), Rows.end());
    Rows.clear();
  } else if (Show == SHOW_ALL_ROWS) {
    Rows.insert(Rows.end(), Full.begin(), Full.end());
    Full.clear();
  }
  auto ByEntry = [](const TCompanionMatch &A, const TCompanionMatch &B) { return A.Entry < B.Entry; };
  std::sort(Full.begin(), Full.end(), ByEntry);
  std::sort(Rows.begin(), Rows.end(), ByEntry);
  if (Full.empty() && Rows.empty()) {
    Why = "no entry for " + CutForMessage(Text);
    return LOOKUP_NOTHING;
  }
  bool First = true;
  for (const TCompanionMatch &M : Full) {
    if (!First) Lines.push_back("");
    First = false;
    const TCompanionEntry &E = Entries[M.Entry];
    Lines.push_back(Row(E.Title));
    const TListSection &Sec = List.Sections[E.Section];
    for (std::size_t N = Sec.FirstLine + 1; N < Sec.EndLine; ++N) Lines.push_back(List.Line(N));
  }
  if (!Full.empty() && !Rows.empty()) Lines.push_back("");
  for (const TCompanionMatch &M : Rows) Lines.push_back(Row(Entries[M.Entry].Title));
  return LOOKUP_FOUND;
}
