#include "JSON.H"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <algorithm>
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

// A table asked for: its list, number, line and offset, the lines of
// Table in L (which holds it), its place in the site (Page empty: none).
TJson TableObject(const char *List, const TListText &L, const TListTable &Table, long long Line, long long Offset,
                  const std::string &Page, const std::string &Anchor) {
  TJson J = TJson::Object();
  J.Set("list", TJson::Text(List));
  J.Set("table", ::Text(Table.Number));
  J.Set("line", TJson::Number(Line));
  J.Set("offset", TJson::Number(Offset));
  TJson Lines = TJson::Array();
  for (std::size_t N = Table.FirstLine; N < Table.EndLine; ++N) Lines.Push(::Text(L.Line(N)));
  J.Set("lines", std::move(Lines));
  J.Set("page", Page.empty() ? TJson::Null() : TJson::Text(Page));
  J.Set("anchor", Page.empty() ? TJson::Null() : TJson::Text(Anchor));
  return J;
}

TJson TableJson(const TContext &C, int List, std::size_t T) {
  const TListText &L = C.Lists.List(List);
  const TListTable &Table = L.Tables[T];
  std::string Page, Id;
  if (!C.Map->Place(TSiteTarget{List, true, T}, Page, Id)) Page.clear();
  return TableObject(ListFile(List), L, Table, static_cast<long long>(Table.FirstLine) + 1,
                     static_cast<long long>(L.Lines[Table.FirstLine].Start), Page, Id);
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

// The document of an answer: the query, its entries and tables.
TJson AnswerDocument(const TJsonQuery &Q, TJson Entries, TJson Tables) {
  TJson Doc = TJson::Object();
  Doc.Set("format", TJson::Text("intshow-answer"));
  Doc.Set("version", TJson::Number(JSON_ANSWER_VERSION));
  Doc.Set("query", QueryJson(Q));
  Doc.Set("entries", std::move(Entries));
  Doc.Set("tables", std::move(Tables));
  return Doc;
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

  Doc = AnswerDocument(Q, std::move(Entries), std::move(Tables));
  return LOOKUP_FOUND;
}


// ---- An interrupt reference or table answered without reading the lists
// whole.
//
// The entries come through the index as the text answer's do. Where each
// stands, its tables, its SeeAlso targets and its place in the site come
// from the entries' own lines and from one reading of the list up to the
// last place asked for, by the rules the site lays itself out by. What this
// cannot tell for sure that way (a SeeAlso item into a companion list, a
// separator line too short for an id, a title line of dashes, a table
// outside an entry) leaves the answer to the lists read whole.

enum TFast { FAST_ANSWERED, FAST_UNSURE, FAST_CHANGED };

class TIndexPlaces {
 public:
  explicit TIndexPlaces(TIntListFiles &F) : Files(F) {}

  // An entry as the site reads it: its record verified, where its
  // separator line starts, its lines from the title line on, its section
  // (the separator line and those lines), its page and id.
  struct TEntry {
    TFound Found;
    long SeparatorAt = -1;
    std::vector<std::string> Lines;
    TListText Section;
    std::size_t S = 0;
    std::string Page, Id;
  };

  // The record numbers of each interrupt's entries, from one reading of
  // the index.
  bool Load() {
    TIntListIDX Entry;
    for (int32 N = 0; N < Files.Count(); ++N) {
      if (!Files.Record(N, Entry)) return false;
      Of[Entry.IntNo].push_back(N);
    }
    return true;
  }

  // Entry N; null when it cannot be told for sure (or read).
  const TEntry *Entry(int32 N) {
    auto Known = Entries.find(N);
    if (Known != Entries.end()) return Known->second.get();
    std::unique_ptr<TEntry> E(new TEntry);
    TIntListIDX Record;
    if (!Files.Record(N, Record) || Files.Verify(N, Record, E->Found) != LIST_MATCHES || E->Found.TitleStart <= 0)
      return nullptr;
    E->SeparatorAt = Files.LineStart(E->Found.TitleStart - 1);
    if (E->SeparatorAt < 0 || !Files.EntryLines(E->Found, [&E](const std::string &L) { E->Lines.push_back(L); }))
      return nullptr;
    if (E->Lines.empty() || E->Lines[0].compare(0, 8, "--------") == 0) return nullptr;
    std::string Text = std::string(E->Found.Separator) + "\n";
    for (const std::string &L : E->Lines) Text += L + "\n";
    E->Section.SetBytes(Text);
    std::size_t Opened = 0;
    for (std::size_t I = 0; I < E->Section.Sections.size(); ++I)
      if (!E->Section.Sections[I].Preamble) {
        E->S = I;
        ++Opened;
      }
    if (Opened != 1 || E->Section.Sections[E->S].FirstLine != 0) return nullptr;
    // Its page and id: its place among the entries of its interrupt.
    int IntNo = Record.IntNo;
    const std::vector<int32> &Mine = Of[IntNo];
    std::size_t Ordinal = static_cast<std::size_t>(std::lower_bound(Mine.begin(), Mine.end(), N) - Mine.begin());
    if (!PlaceIds(IntNo) || Ordinal >= Mine.size() || InterruptEntryId(E->Found.Separator) != Asked[IntNo][Ordinal])
      return nullptr;
    E->Page = InterruptEntryPage(IntNo, Ordinal, Mine.size());
    E->Id = Ids[IntNo][Ordinal];
    return (Entries[N] = std::move(E)).get();
  }

  // The entry an interrupt reference leads to, by the rule of every
  // answer: -1 for none. False when it cannot be told.
  bool Resolve(const std::string &Text, int32 &Lead) {
    Lead = -1;
    TReference Ref;
    if (!ParseReference(Text, Ref) || Ref.Kind != REF_INT || Ref.Key.IntNo < 0 || Ref.Key.IntNo > 255) return true;
    std::vector<TChoice> Choices;
    std::vector<int32> Numbers;
    std::string Why;
    if (ChooseEntries(Files, Ref, TFilter(), SHOW_BY_RULE, Choices, Numbers, Why, &Of[Ref.Key.IntNo]) != LOOKUP_FOUND)
      return false;
    std::size_t L = LeadOf(Choices);
    if (L < Numbers.size()) Lead = Numbers[L];
    return true;
  }

  // The last entry whose record stands before byte At; -1 for none.
  bool Before(long At, int32 &N) {
    int32 Lo = 0, Hi = Files.Count();
    TIntListIDX Record;
    while (Lo < Hi) {
      int32 Mid = Lo + (Hi - Lo) / 2;
      if (!Files.Record(Mid, Record)) return false;
      if (Record.Position <= At) Lo = Mid + 1;
      else Hi = Mid;
    }
    N = Lo - 1;
    return true;
  }

 private:
  // The ids of the entries of interrupt IntNo, in list order: each asks
  // for the id of its key's columns (Asked), made unique on the page (Ids).
  // False when one cannot be told.
  bool PlaceIds(int IntNo) {
    if (!Ids[IntNo].empty() || Of[IntNo].empty()) return !Ids[IntNo].empty();
    std::vector<std::string> Want, Made;
    std::map<std::string, std::size_t> Seen;
    for (int32 N : Of[IntNo]) {
      TIntListIDX Record;
      if (!Files.Record(N, Record)) return false;
      char Columns[SEPARATOR_END + 1];
      SeparatorOf(Record, Columns);
      bool Sure = true;
      RecordKey(Record, Sure);
      TFound Found;
      if (!Sure && Files.Verify(N, Record, Found) != LIST_MATCHES) return false;
      std::string Id = InterruptEntryId(Sure ? Columns : Found.Separator);
      if (Id.empty()) return false;  // the site numbers it by its section
      Made.push_back(NthId(Id, Seen[Id]++));
      Want.push_back(std::move(Id));
    }
    Asked[IntNo] = std::move(Want);
    Ids[IntNo] = std::move(Made);
    return true;
  }

  TIntListFiles &Files;
  std::vector<int32> Of[256];
  std::vector<std::string> Ids[256], Asked[256];
  std::map<int32, std::unique_ptr<TEntry>> Entries;
};

// What a SeeAlso item of an entry of interrupt IntNo leads to.
struct TItemTarget {
  bool Sure = true;
  int32 Entry = -1;    // an entry of the interrupt list
  long Table = -1;     // or a table of it
  int Companion = -1;  // or a reference into this companion list
};

TItemTarget ItemTarget(TIndexPlaces &Places, const std::string &Item, int IntNo) {
  TItemTarget T;
  // As the site's resolvers take them: a companion list's reference or
  // table first, then a table of the interrupt list, then an interrupt.
  int List = -1;
  std::string Number;
  TCompanionRef Companion;
  if (ParseCompanionTable(Item, List, Number)) {
    T.Companion = List;
    return T;
  }
  if (ParseCompanionReference(Item, Companion)) {
    T.Companion = Companion.Key.List;
    return T;
  }
  TReference Ref;
  if (!Item.empty() && Item[0] == '#' && ParseReference(Item, Ref) && Ref.Kind == REF_TABLE) {
    T.Table = Ref.Table;
    return T;
  }
  std::string Text;
  if (InterruptReferenceText(Item, IntNo, Text)) T.Sure = Places.Resolve(Text, T.Entry);
  return T;
}

// The most entries an answer from the index takes: for more, reading the
// lists whole is the quicker way.
const std::size_t FAST_ENTRIES = 256;

TFast FastAnswer(const TJsonQuery &Q, TIntListFiles &Files, TJson &Doc, std::string &Why) {
  bool TableQuery = Q.Ref->Kind == REF_TABLE;
  TAnswer Answer;
  if (!TableQuery && FindEntries(Files, Q.Ref, Q.Filter, Q.Show, Answer, Why) != LOOKUP_FOUND) return FAST_UNSURE;
  if (Answer.Full.size() + Answer.Rows.size() > FAST_ENTRIES) return FAST_UNSURE;
  TIndexPlaces Places(Files);
  if (!Places.Load()) return FAST_UNSURE;
  // The entries of the answer, then everything their SeeAlso items lead to.
  struct TShown {
    int32 N;
    bool Full;
    const char *Why;
  };
  std::vector<TShown> Shown;
  for (std::size_t I = 0; I < Answer.Full.size(); ++I)
    Shown.push_back({Answer.Full[I], true, ReasonName(Answer.FullWhy[I])});
  for (std::size_t I = 0; I < Answer.Rows.size(); ++I)
    Shown.push_back({Answer.Rows[I], false, ReasonName(Answer.RowWhy[I])});
  // What each SeeAlso item leads to, worked out once: the items are seen
  // again when the document is written.
  std::map<std::pair<int, std::string>, TItemTarget> Seen;
  auto TargetOfItem = [&](const std::string &Item, int IntNo) {
    auto Known = Seen.find({IntNo, Item});
    if (Known == Seen.end()) Known = Seen.emplace(std::make_pair(IntNo, Item), ItemTarget(Places, Item, IntNo)).first;
    return Known->second;
  };
  std::vector<int32> Targets;
  std::vector<long> Tables;
  bool Companions[COMPANION_COUNT] = {};
  for (const TShown &Sh : Shown) {
    const TIndexPlaces::TEntry *E = Places.Entry(Sh.N);
    if (E == nullptr) return FAST_UNSURE;
    bool Sure = true;
    SectionSeeAlso(E->Section, E->S, [&](const std::string &Item) {
      TItemTarget T = TargetOfItem(Item, E->Found.Key.IntNo);
      Sure = Sure && T.Sure;
      if (T.Entry >= 0) Targets.push_back(T.Entry);
      if (T.Table >= 0) Tables.push_back(T.Table);
      if (T.Companion >= 0) Companions[T.Companion] = true;
      return TJson::Null();
    });
    if (!Sure) return FAST_UNSURE;
  }
  // The companion lists those items lead into, read whole and laid out as
  // the site lays them out (their places do not depend on the interrupt
  // list's).
  TContext Beside;
  for (int C = 0; C < COMPANION_COUNT; ++C)
    if (Companions[C] && !LoadCompanionList(Beside.Lists, C, Why)) return FAST_UNSURE;
  Beside.Map.reset(new TSiteMap(Beside.Lists));
  Beside.Resolver = MakeSiteResolver();
  for (int32 N : Targets)
    if (Places.Entry(N) == nullptr) return FAST_UNSURE;
  if (TableQuery) Tables.push_back(Q.Ref->Table);
  // A table: the entry whose section holds its first marker, which must be
  // the table the site finds by that number.
  std::sort(Tables.begin(), Tables.end());
  Tables.erase(std::unique(Tables.begin(), Tables.end()), Tables.end());
  std::vector<long> Markers;
  if (!Files.TableMarkers(Tables, Markers)) return FAST_UNSURE;
  struct TTablePlace {
    int32 Entry = -1;
    std::size_t Index = 0;  // in its entry's section
  };
  std::map<long, TTablePlace> TableAt;
  for (std::size_t I = 0; I < Tables.size(); ++I) {
    if (Markers[I] < 0) continue;  // no such table: the item leads nowhere
    int32 Owner = -1;
    if (!Places.Before(Markers[I], Owner)) return FAST_UNSURE;
    if (Owner < 0) return FAST_UNSURE;
    const TIndexPlaces::TEntry *E = Places.Entry(Owner);
    if (E == nullptr) return FAST_UNSURE;
    char Number[16];
    std::snprintf(Number, sizeof Number, "%05ld", Tables[I]);
    std::size_t T = E->Section.FindTable(Number);
    if (T == std::string::npos || E->Section.Tables[T].Section != E->S) return FAST_UNSURE;
    TableAt[Tables[I]] = {Owner, T};
  }
  // The lines of every place, from one reading of the list; a marker's
  // line must be within its table as the site reads it.
  std::vector<long> At;
  for (const TShown &Sh : Shown) At.push_back(Places.Entry(Sh.N)->SeparatorAt);
  for (int32 N : Targets) At.push_back(Places.Entry(N)->SeparatorAt);
  for (std::size_t I = 0; I < Tables.size(); ++I)
    if (Markers[I] >= 0) {
      At.push_back(Places.Entry(TableAt[Tables[I]].Entry)->SeparatorAt);
      At.push_back(Markers[I]);
    }
  std::vector<long> Lines;
  if (!Files.LineNumbers(At, Lines)) return FAST_UNSURE;
  std::map<long, long> LineOf;
  for (std::size_t I = 0; I < At.size(); ++I) LineOf[At[I]] = Lines[I];
  for (std::size_t I = 0; I < Tables.size(); ++I) {
    if (Markers[I] < 0) continue;
    const TTablePlace &P = TableAt[Tables[I]];
    const TIndexPlaces::TEntry *E = Places.Entry(P.Entry);
    long Line = LineOf[Markers[I]] - LineOf[E->SeparatorAt];
    const TListTable &T = E->Section.Tables[P.Index];
    if (Line < static_cast<long>(T.FirstLine) || Line >= static_cast<long>(T.EndLine)) return FAST_UNSURE;
  }
  // The table asked for, as the site reads it: from its caption line (the
  // line before its marker's, when it ends in ':').
  TJson TablesJson = TJson::Array();
  if (TableQuery) {
    auto P = TableAt.find(Q.Ref->Table);
    if (P == TableAt.end()) return FAST_UNSURE;  // the lists read whole tell why
    const TIndexPlaces::TEntry *E = Places.Entry(P->second.Entry);
    const TListTable &T = E->Section.Tables[P->second.Index];
    long Marker = Markers[static_cast<std::size_t>(std::find(Tables.begin(), Tables.end(), Q.Ref->Table) - Tables.begin())];
    long MarkerLine = LineOf[Marker] - LineOf[E->SeparatorAt];
    long Offset = Files.LineStart(Marker);
    if (Offset > 0 && static_cast<long>(T.FirstLine) == MarkerLine - 1) Offset = Files.LineStart(Offset - 1);
    else if (static_cast<long>(T.FirstLine) != MarkerLine) return FAST_UNSURE;
    if (Offset < 0) return FAST_UNSURE;
    TablesJson.Push(TableObject(INTLIST_LIST_FILE, E->Section, T,
                                LineOf[E->SeparatorAt] + static_cast<long long>(T.FirstLine), Offset, E->Page,
                                "T" + T.Number));
  }
  if (!Files.Unchanged()) return FAST_CHANGED;

  auto Target = [&](const std::string &Item, int IntNo) {
    TItemTarget T = TargetOfItem(Item, IntNo);
    if (T.Companion >= 0) {
      TSiteTarget Into;
      return Beside.Resolver->Resolve(Beside.Lists, TSiteContext{SITE_INTERRUPTS, 0}, Item, Into)
                 ? TargetJson(Beside, Into)
                 : TJson::Null();
    }
    if (T.Entry >= 0) {
      const TIndexPlaces::TEntry *E = Places.Entry(T.Entry);
      return TargetOf(false, INTLIST_LIST_FILE, LineOf[E->SeparatorAt],
                      InterruptEntryHeading(KeyText(E->Found.Key), E->Lines[0]), E->Page, E->Id);
    }
    auto P = TableAt.find(T.Table);
    if (T.Table < 0 || P == TableAt.end()) return TJson::Null();
    const TIndexPlaces::TEntry *E = Places.Entry(P->second.Entry);
    const TListTable &Table = E->Section.Tables[P->second.Index];
    return TargetOf(true, INTLIST_LIST_FILE, LineOf[E->SeparatorAt] + static_cast<long long>(Table.FirstLine),
                    Table.Number, E->Page, "T" + Table.Number);
  };
  TJson Entries = TJson::Array();
  for (const TShown &Sh : Shown) {
    const TIndexPlaces::TEntry *E = Places.Entry(Sh.N);
    TJson J = TJson::Object();
    J.Set("list", TJson::Text(INTLIST_LIST_FILE));
    J.Set("line", TJson::Number(LineOf[E->SeparatorAt]));
    J.Set("offset", TJson::Number(E->SeparatorAt));
    InterruptFields(E->Found, Sh.Full, Sh.Why, Sh.Full ? &E->Lines : nullptr, J);
    J.Set("tables", SectionTables(E->Section, E->S));
    J.Set("see_also", SectionSeeAlso(E->Section, E->S,
                                     [&](const std::string &Item) { return Target(Item, E->Found.Key.IntNo); }));
    J.Set("page", TJson::Text(E->Page));
    J.Set("anchor", TJson::Text(E->Id));
    Entries.Push(std::move(J));
  }
  Doc = AnswerDocument(Q, std::move(Entries), std::move(TablesJson));
  return FAST_ANSWERED;
}

}  // namespace

TLookupStatus JsonAnswer(const TJsonQuery &Query, const char *ListName, const char *IndexName, std::string &Out,
                         std::string &Why, bool Whole) {
  Out.clear();
  // An interrupt reference, from the index and the lines it needs.
  if (!Whole && Query.Ref != nullptr) {
    for (int Try = 0; Try < 3; ++Try) {
      TIntListFiles Files;
      if (!Files.Open(ListName, IndexName, Why)) {
        if (Why == CHANGED) continue;
        break;  // the whole reading tells what is wrong
      }
      TJson Doc;
      TFast F = FastAnswer(Query, Files, Doc, Why);
      if (F == FAST_CHANGED) continue;
      if (F == FAST_ANSWERED) {
        Out = Doc.Dump();
        return LOOKUP_FOUND;
      }
      break;
    }
  }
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
