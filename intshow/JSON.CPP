#include "JSON.H"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "COMMON/JSON.H"
#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/DOSNAME.H"
#include "SITE.H"
#include "TOOLBOX/INTLIST/COMPANION.H"
#include "TOOLBOX/INTLIST/COMPANIONLOOKUP.H"
#include "TOOLBOX/INTLIST/INDEX.H"

namespace {

// Code page 437 to UTF-8, by the table, whatever the locale.
TJson Text(const std::string &Cp437) {
  std::string Out;
  Cp437ToUtf8(Cp437.data(), Cp437.size(), Out);
  return TJson::Text(Out);
}

std::string Trimmed(const char *S) {
  std::string T(S);
  while (!T.empty() && (T.back() == ' ' || T.back() == '\t')) T.pop_back();
  std::size_t B = T.find_first_not_of(" \t");
  return B == std::string::npos ? std::string() : T.substr(B);
}

const char *ReasonName(TReason R) {
  switch (R) {
    case REASON_EXACT: return "exact";
    case REASON_QUALIFIER: return "qualifier";
    case REASON_ONLY: return "only";
    case REASON_COVERED: return "covered";
  }
  return "covered";
}

const char *ListFile(int List) { return List == SITE_INTERRUPTS ? INTLIST_LIST_FILE : COMPANION_LISTS[List].File; }

TJson Registers(const TEntryKey &Key) {
  TJson Regs = TJson::Array();
  for (int I = 0; I < Key.Count; ++I) {
    TJson R = TJson::Object();
    R.Set("name", TJson::Text(Key.Regs[I].Name));
    R.Set("value", TJson::Number(Key.Regs[I].Value));
    Regs.Push(std::move(R));
  }
  return Regs;
}

TJson CompanionKeyJson(const TCompanionKey &Key, const std::string &Text) {
  TJson K = TJson::Object();
  K.Set("text", ::Text(Text));
  K.Set("list", TJson::Text(COMPANION_LISTS[Key.List].File));
  TJson Values = TJson::Array();
  for (const std::string &V : Key.Values) Values.Push(::Text(V));
  K.Set("values", std::move(Values));
  K.Set("join", Key.Join == '\0' ? TJson::Null() : TJson::Text(std::string(1, Key.Join)));
  return K;
}

// What the answer is made of: the lists read whole, where the site places
// their parts, and the resolvers of its links.
struct TContext {
  TSiteLists Lists;
  std::unique_ptr<TSiteMap> Map;
  std::unique_ptr<TSiteResolver> Resolver;
};

void SitePlace(const TContext &C, const TSiteTarget &Target, TJson &Into) {
  std::string Page, Id;
  if (C.Map->Place(Target, Page, Id)) {
    Into.Set("page", TJson::Text(Page));
    Into.Set("anchor", TJson::Text(Id));
  } else {
    Into.Set("page", TJson::Null());
    Into.Set("anchor", TJson::Null());
  }
}

// Where a reference leads: the list, the entry (its heading) or the table
// (its number), its line, its place in the site (empty: none).
TJson TargetOf(bool Table, const char *List, long long Line, const std::string &HeadingOrTable,
               const std::string &Page, const std::string &Anchor) {
  TJson J = TJson::Object();
  J.Set("kind", TJson::Text(Table ? "table" : "entry"));
  J.Set("list", TJson::Text(List));
  J.Set("line", TJson::Number(Line));
  J.Set(Table ? "table" : "heading", ::Text(HeadingOrTable));
  J.Set("page", Page.empty() ? TJson::Null() : TJson::Text(Page));
  J.Set("anchor", Page.empty() ? TJson::Null() : TJson::Text(Anchor));
  return J;
}

TJson TargetJson(const TContext &C, const TSiteTarget &T) {
  const TListText &L = C.Lists.List(T.List);
  std::size_t First = T.Table ? L.Tables[T.Index].FirstLine : L.Sections[T.Index].FirstLine;
  std::string Page, Id;
  if (!C.Map->Place(T, Page, Id)) Page.clear();
  return TargetOf(T.Table, ListFile(T.List), static_cast<long long>(First) + 1,
                  T.Table ? L.Tables[T.Index].Number : C.Map->Heading(T.List, T.Index), Page, Id);
}

// The parts of an entry its section tells: where it stands, its tables,
// its SeeAlso items and what they lead to, its place in the site.
void SectionParts(const TContext &C, int List, std::size_t S, TJson &E) {
  const TListText &L = C.Lists.List(List);
  const TListSection &Sec = L.Sections[S];
  E.Set("list", TJson::Text(ListFile(List)));
  E.Set("line", TJson::Number(static_cast<long long>(Sec.FirstLine) + 1));
  E.Set("offset", TJson::Number(static_cast<long long>(L.Lines[Sec.FirstLine].Start)));
}

// The numbers of the tables of section S of L.
TJson SectionTables(const TListText &L, std::size_t S) {
  TJson Tables = TJson::Array();
  for (const TListTable &T : L.Tables)
    if (T.Section == S) Tables.Push(::Text(T.Number));
  return Tables;
}

// The SeeAlso items of section S of L, each with what Target makes of it.
TJson SectionSeeAlso(const TListText &L, std::size_t S, const std::function<TJson(const std::string &)> &Target) {
  const TListSection &Sec = L.Sections[S];
  TJson See = TJson::Array();
  for (std::size_t N = Sec.FirstLine + 1; N < Sec.EndLine; ++N) {
    for (const std::string &Item : SeeAlsoItems(L.Line(N))) {
      TJson I = TJson::Object();
      I.Set("text", ::Text(Item));
      I.Set("target", Target(Item));
      See.Push(std::move(I));
    }
  }
  return See;
}

void SectionLinks(const TContext &C, int List, std::size_t S, TJson &E) {
  const TListText &L = C.Lists.List(List);
  E.Set("tables", SectionTables(L, S));
  E.Set("see_also", SectionSeeAlso(L, S, [&](const std::string &Item) {
    TSiteTarget Target;
    return C.Resolver->Resolve(C.Lists, TSiteContext{List, S}, Item, Target) ? TargetJson(C, Target) : TJson::Null();
  }));
  SitePlace(C, TSiteTarget{List, false, S}, E);
}

// An entry of the interrupt list, from its record (verified by the lookup).
// The section of the list read whole that holds the entry of record F:
// npos when it is not there as the record says (the list read whole is
// another version than the one the index answered from).
std::size_t SectionOf(const TListText &L, const TFound &F) {
  if (F.Entry.Position <= 0) return std::string::npos;
  std::size_t At = static_cast<std::size_t>(F.Entry.Position);
  std::size_t S = L.SectionAt(At - 1);
  auto Opens = [&](std::size_t N) {
    TEntryKey Key;
    return N != std::string::npos && !L.Sections[N].Preamble && L.Sections[N].FirstLine + 1 < L.Lines.size() &&
           At > L.Lines[L.Sections[N].FirstLine + 1].Start &&
           TakeEntryKey(L.Line(L.Sections[N].FirstLine).substr(0, LINE_SIZE - 1).c_str(), Key) &&
           KeyText(Key) == KeyText(F.Key);
  };
  // The record's position is the end of the part of its title line that
  // the scan read (a long line is read in pieces). A line of dashes right
  // after the separator is the scan's title line but opens a section of
  // its own in the list read whole: the entry is then the section before.
  while (S != std::string::npos && S > 0 && !Opens(S) && L.Sections[S].FirstLine == L.Sections[S - 1].FirstLine + 1)
    --S;
  if (!Opens(S)) return std::string::npos;
  return S;
}

// What an interrupt entry's record and lines tell, between its place
// (list, line, offset) and its links (tables, SeeAlso, site place).
void InterruptFields(const TFound &F, bool Full, const char *Why, const std::vector<std::string> *Body, TJson &E) {
  TJson Key = TJson::Object();
  Key.Set("text", ::Text(KeyText(F.Key)));
  Key.Set("interrupt", TJson::Number(F.Key.IntNo));
  Key.Set("registers", Registers(F.Key));
  Key.Set("category", F.Entry.Category == ' ' || F.Entry.Category == '\0' ? TJson::Null()
                                                                          : ::Text(std::string(1, F.Entry.Category)));
  E.Set("key", std::move(Key));
  std::string Flags = Trimmed(F.Entry.Special);
  E.Set("flags", Flags.empty() ? TJson::Null() : ::Text(Flags));
  E.Set("title", ::Text(F.Entry.Title));
  E.Set("row", ::Text(EntryRow(F)));
  E.Set("full", TJson::Bool(Full));
  E.Set("why", TJson::Text(Why));
  TJson Lines = TJson::Array();
  if (Body != nullptr)
    for (const std::string &B : *Body) Lines.Push(::Text(B));
  E.Set("body", Body != nullptr ? std::move(Lines) : TJson::Null());
}

bool InterruptEntry(const TContext &C, const TFound &F, bool Full, const char *Why,
                    const std::vector<std::string> *Body, TJson &Entries) {
  TJson E = TJson::Object();
  std::size_t S = SectionOf(C.Lists.Interrupts, F);
  if (S == std::string::npos) return false;
  SectionParts(C, SITE_INTERRUPTS, S, E);
  InterruptFields(F, Full, Why, Body, E);
  SectionLinks(C, SITE_INTERRUPTS, S, E);
  Entries.Push(std::move(E));
  return true;
}

// An entry of a companion list.
TJson CompanionEntry(const TContext &C, int List, const TCompanionEntry &CE, bool Full, const char *Why) {
  const TListText &L = C.Lists.Companions[List];
  TJson E = TJson::Object();
  SectionParts(C, List, CE.Section, E);
  TCompanionKey Key;
  std::size_t End = 0;
  std::string KeyWords = ReadCompanionKey(CE.Title, Key, End) ? CE.Title.substr(0, End) : std::string();
  TJson K = CompanionKeyJson(CE.Key, KeyWords);
  char Category = L.Sections[CE.Section].Category;
  K.Set("category", Category == ' ' || Category == '\0' ? TJson::Null() : ::Text(std::string(1, Category)));
  E.Set("key", std::move(K));
  E.Set("flags", TJson::Null());
  E.Set("title", ::Text(CE.Title));
  std::string Row;
  for (char Ch : CE.Title) Row += Ch == '\t' ? std::string(3, ' ') : std::string(1, Ch);
  E.Set("row", ::Text(Row));
  E.Set("full", TJson::Bool(Full));
  E.Set("why", TJson::Text(Why));
  if (Full) {
    TJson Lines = TJson::Array();
    const TListSection &Sec = L.Sections[CE.Section];
    for (std::size_t N = Sec.FirstLine + 1; N < Sec.EndLine; ++N) Lines.Push(::Text(L.Line(N)));
    E.Set("body", std::move(Lines));
  } else {
    E.Set("body", TJson::Null());
  }
  SectionLinks(C, List, CE.Section, E);
  return E;
}

TJson TableJson(const TContext &C, int List, std::size_t T) {
  const TListText &L = C.Lists.List(List);
  const TListTable &Table = L.Tables[T];
  TJson J = TJson::Object();
  J.Set("list", TJson::Text(ListFile(List)));
  J.Set("table", ::Text(Table.Number));
  J.Set("line", TJson::Number(static_cast<long long>(Table.FirstLine) + 1));
  J.Set("offset", TJson::Number(static_cast<long long>(L.Lines[Table.FirstLine].Start)));
  TJson Lines = TJson::Array();
  for (std::size_t N = Table.FirstLine; N < Table.EndLine; ++N) Lines.Push(::Text(L.Line(N)));
  J.Set("lines", std::move(Lines));
  SitePlace(C, TSiteTarget{List, true, T}, J);
  return J;
}

TJson QueryJson(const TJsonQuery &Q) {
  TJson J = TJson::Object();
  const char *Kind = Q.Ref != nullptr ? (Q.Ref->Kind == REF_TABLE ? "table" : "interrupt")
                     : !Q.Companion.empty() ? "companion"
                     : !Q.Search.empty()   ? "search"
                                           : "list";
  J.Set("kind", TJson::Text(Kind));
  J.Set("text", Q.Words.empty() ? TJson::Null() : ::Text(Q.Words));
  TJson Ref = TJson::Null();
  if (Q.Ref != nullptr && Q.Ref->Kind == REF_INT) {
    Ref = TJson::Object();
    Ref.Set("text", ::Text(Q.Ref->Text));
    Ref.Set("interrupt", TJson::Number(Q.Ref->Key.IntNo));
    Ref.Set("registers", Registers(Q.Ref->Key));
    Ref.Set("qualifier", Q.Ref->Qualifier.empty() ? TJson::Null() : ::Text(Q.Ref->Qualifier));
  } else if (Q.Ref != nullptr) {
    Ref = TJson::Object();
    Ref.Set("text", ::Text(Q.Ref->Text));
    char Number[16];
    std::snprintf(Number, sizeof Number, "%05ld", Q.Ref->Table);
    Ref.Set("table", TJson::Text(Number));
  } else if (!Q.Companion.empty()) {
    Ref = TJson::Object();
    Ref.Set("text", ::Text(Q.Companion));
    TCompanionRef CR;
    int List = -1;
    std::string Number;
    if (ParseCompanionTable(Q.Companion, List, Number)) {
      Ref.Set("table", ::Text(Number));
      Ref.Set("list", TJson::Text(COMPANION_LISTS[List].File));
    } else if (ParseCompanionReference(Q.Companion, CR)) {
      Ref.Set("key", CompanionKeyJson(CR.Key, Q.Companion.substr(0, Q.Companion.find('"'))));
      Ref.Set("qualifier", CR.Qualifier.empty() ? TJson::Null() : ::Text(CR.Qualifier));
    }
  }
  J.Set("reference", std::move(Ref));
  J.Set("search", Q.Search.empty() ? TJson::Null() : TJson::Text(Q.Search));
  J.Set("category", Q.Filter.Category == '\0' ? TJson::Null() : ::Text(std::string(1, Q.Filter.Category)));
  J.Set("show", TJson::Text(Q.Show == SHOW_ALL_FULL ? "full" : Q.Show == SHOW_ALL_ROWS ? "rows" : "rule"));
  return J;
}

std::string HostOf(const char *DosName) {
  std::string Host;
  if (!DosNameToHost(DosName, false, Host)) Host = DosName;
  return Host;
}

// A companion reference or table: the same choice as FindCompanion's.
TLookupStatus CompanionAnswerJson(const TContext &C, const TJsonQuery &Q, TJson &Entries, TJson &Tables,
                                  std::string &Why) {
  int List = -1;
  std::string Number;
  TCompanionRef Ref;
  bool IsTable = ParseCompanionTable(Q.Companion, List, Number);
  if (!IsTable) {
    if (!ParseCompanionReference(Q.Companion, Ref)) {
      Why = "not a reference: " + CutForMessage(Q.Companion);
      return LOOKUP_FAILED;
    }
    List = Ref.Key.List;
  }
  if (!C.Lists.HasCompanion[List]) {
    char Name[INTLIST_NAME_SIZE];
    IntListFileName(Name, COMPANION_LISTS[List].File);
    Why = ListTrouble(LIST_MISSING, "companion list", HostOf(Name));
    return LOOKUP_FAILED;
  }
  const TListText &L = C.Lists.Companions[List];
  if (IsTable) {
    std::size_t T = L.FindTable(Number);
    if (T == std::string::npos) {
      Why = "no table #" + Number;
      return LOOKUP_NOTHING;
    }
    Tables.Push(TableJson(C, List, T));
    return LOOKUP_FOUND;
  }
  const std::vector<TCompanionEntry> &All = C.Lists.CompanionIndex[List];
  std::vector<TChoice> Choices = AnswerCompanion(All, Ref, Q.Show, &Q.Filter);
  if (Choices.empty()) {
    Why = "no entry for " + CutForMessage(Q.Companion);
    return LOOKUP_NOTHING;
  }
  // Shown as the text answer shows them: those in full, then the rows.
  for (int Pass = 0; Pass < 2; ++Pass)
    for (const TChoice &Ch : Choices)
      if (Ch.Full == (Pass == 0)) Entries.Push(CompanionEntry(C, List, All[Ch.Item], Ch.Full, ReasonName(Ch.Why)));
  return LOOKUP_FOUND;
}

TLookupStatus Changed(std::string &Why) {
  Why = CHANGED;
  return LOOKUP_STALE;
}

// One try at an answer through the index: LOOKUP_STALE with Why == CHANGED
// when the list changed while it was read.
TLookupStatus TryAnswer(TContext &C, const TJsonQuery &Q, const char *ListName, const char *IndexName, TJson &Doc,
                        std::string &Why) {
  TJson Entries = TJson::Array(), Tables = TJson::Array();
  if (!LoadSiteLists(C.Lists, Why)) return LOOKUP_FAILED;
  C.Map.reset(new TSiteMap(C.Lists));
  C.Resolver = MakeSiteResolver();

  if (!Q.Companion.empty()) {
    TLookupStatus S = CompanionAnswerJson(C, Q, Entries, Tables, Why);
    if (S != LOOKUP_FOUND) return S;
  } else {
    TIntListFiles Files;
    if (!Files.Open(ListName, IndexName, Why)) return LOOKUP_FAILED;
    if (Q.Ref != nullptr && Q.Ref->Kind == REF_TABLE) {
      char Number[16];
      std::snprintf(Number, sizeof Number, "%05ld", Q.Ref->Table);
      std::size_t T = C.Lists.Interrupts.FindTable(Number);
      if (T == std::string::npos) {
        Why = "no table " + Q.Ref->Text;
        return LOOKUP_NOTHING;
      }
      Tables.Push(TableJson(C, SITE_INTERRUPTS, T));
    } else {
      TAnswer Answer;
      TLookupStatus S = FindEntries(Files, Q.Ref, Q.Filter, Q.Show, Answer, Why);
      if (S != LOOKUP_FOUND && !Files.Unchanged()) {
        Why = CHANGED;
        return LOOKUP_STALE;
      }
      if (S == LOOKUP_STALE || S == LOOKUP_FAILED) return S;
      const char *Listed = Q.Search.empty() ? "listed" : "search";
      TFound Full;
      for (std::size_t I = 0; I < Answer.Full.size(); ++I) {
        std::vector<std::string> Body;
        if (!AnswerFull(Files, Answer, I, Full)) {
          Why = "cannot read the index " + Files.IndexHost();
          return LOOKUP_FAILED;
        }
        if (!Files.EntryLines(Full, [&Body](const std::string &L) { Body.push_back(L); })) {
          if (!Files.Unchanged()) return Changed(Why);
          Why = "cannot read the interrupt list " + Files.ListHost();
          return LOOKUP_FAILED;
        }
        const char *Reason = I < Answer.FullWhy.size() ? ReasonName(Answer.FullWhy[I]) : Listed;
        if (!InterruptEntry(C, Full, true, Reason, &Body, Entries)) return Changed(Why);
      }
      TFound Row;
      for (std::size_t I = 0; I < Answer.Rows.size(); ++I) {
        if (!AnswerRow(Files, Answer, I, Row)) {
          Why = "cannot read the index " + Files.IndexHost();
          return LOOKUP_FAILED;
        }
        const char *Reason = I < Answer.RowWhy.size() ? ReasonName(Answer.RowWhy[I]) : Listed;
        if (!InterruptEntry(C, Row, false, Reason, nullptr, Entries)) return Changed(Why);
      }
      // A search looks in the companion lists too, after the interrupt list.
      if (Q.Ref == nullptr && !Q.Filter.Words.empty()) {
        for (int L = 0; L < COMPANION_COUNT; ++L) {
          if (!C.Lists.HasCompanion[L]) continue;
          for (const TCompanionEntry &CE : C.Lists.CompanionIndex[L])
            if (Q.Filter.Accepts(CE.Category, CE.Title.c_str()))
              Entries.Push(CompanionEntry(C, L, CE, Q.Show == SHOW_ALL_FULL, "search"));
        }
        if (Entries.Size() > 0) S = LOOKUP_FOUND;
      }
      if (S == LOOKUP_NOTHING) {
        Why = NothingFound(Q.Ref, Q.Search);
        return LOOKUP_NOTHING;
      }
    }
    // The lists read whole and the answer through the index are of one
    // version of the list: each entry stood where its record says (checked
    // as it was taken), and the list is still the file that was opened.
    if (!Files.Unchanged()) {
      Why = CHANGED;
      return LOOKUP_STALE;
    }
  }

  Doc = TJson::Object();
  Doc.Set("format", TJson::Text("intshow-answer"));
  Doc.Set("version", TJson::Number(JSON_ANSWER_VERSION));
  Doc.Set("query", QueryJson(Q));
  Doc.Set("entries", std::move(Entries));
  Doc.Set("tables", std::move(Tables));
  return LOOKUP_FOUND;
}

}  // namespace

TLookupStatus JsonAnswer(const TJsonQuery &Query, const char *ListName, const char *IndexName, std::string &Out,
                         std::string &Why) {
  Out.clear();
  static TContext C;  // large: kept off the stack
  for (int Try = 0; Try < 3; ++Try) {
    TJson Doc;
    TLookupStatus S = TryAnswer(C, Query, ListName, IndexName, Doc, Why);
    if (S == LOOKUP_STALE && Why == CHANGED) continue;
    if (S == LOOKUP_FOUND) Out = Doc.Dump();
    return S;
  }
  Why = CHANGED;
  return LOOKUP_STALE;
}
