#include "SITE.H"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <functional>
#include <map>
#include <set>

#include "TOOLBOX/INTLIST/CHARS.H"
#include "PLATFORM/BREAK.H"
#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/TREE.H"
#include "TOOLBOX/INTLIST/INDEX.H"

const char SITE_MANIFEST[] = ".intshow-site";
const char SITE_BUILDING[] = ".intshow-building";

void TSiteLists::SetInterrupts(TListText Text) {
  Interrupts = std::move(Text);
  InterruptKeys.assign(Interrupts.Sections.size(), TEntryKey());
  InterruptTitles.assign(Interrupts.Sections.size(), std::string());
  InterruptSearch.assign(Interrupts.Sections.size(), std::string());
  for (auto &E : EntriesOf) E.clear();
  EntriesWith.clear();
  for (std::size_t S = 0; S < Interrupts.Sections.size(); ++S) {
    const TListSection &Sec = Interrupts.Sections[S];
    if (Sec.Preamble) continue;
    std::string Line = Interrupts.Line(Sec.FirstLine).substr(0, LINE_SIZE - 1);
    TIntListIDX Fields;
    if (!TakeEntryKey(Line.c_str(), InterruptKeys[S], &Fields)) continue;
    EntriesOf[InterruptKeys[S].IntNo].push_back(S);
    for (int R = 0; R < InterruptKeys[S].Count; ++R)
      EntriesWith[{InterruptKeys[S].IntNo, InterruptKeys[S].Regs[R].Name, InterruptKeys[S].Regs[R].Value}].push_back(S);
    // The title line's texts as the entry's record keeps them.
    std::string Title = Sec.FirstLine + 1 < Sec.EndLine ? Interrupts.Line(Sec.FirstLine + 1).substr(0, LINE_SIZE - 1)
                                                        : std::string();
    TakeTitleLine(Title.c_str(), Fields);
    InterruptTitles[S] = EntryTitleText(Fields);
    InterruptSearch[S] = EntrySearchText(Fields);
  }
}

std::vector<std::size_t> TSiteLists::EntriesWithout(int IntNo, const std::string &Name) const {
  std::vector<std::size_t> Out;
  if (IntNo < 0 || IntNo > 255) return Out;
  for (std::size_t S : EntriesOf[IntNo])
    if (InterruptKeys[S].Find(Name.c_str()) == nullptr) Out.push_back(S);
  return Out;
}

void TSiteLists::SetCompanion(int N, TListText Text) {
  Companions[N] = std::move(Text);
  HasCompanion[N] = true;
  CompanionIndex[N] = CompanionEntries(Companions[N], N);
}

bool TCompanionResolver::Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
                                 TSiteTarget &Target) const {
  int List = -1;
  std::string Number;
  if (ParseCompanionTable(Reference, List, Number)) {
    if (!Lists.HasCompanion[List]) return false;
    std::size_t T = Lists.Companions[List].FindTable(Number);
    if (T == std::string::npos) return false;
    Target = {List, true, T};
    return true;
  }
  TCompanionRef Ref;
  bool Taken = ParseCompanionReference(Reference, Ref);
  // In a companion list a SeeAlso item may name a key of the same list
  // without its word ("F000h:FFE0h" in the memory list).
  if (!Taken && Where.List >= 0 && !Reference.empty() && Reference[0] != '@')
    Taken = ParseCompanionReference(std::string(COMPANION_LISTS[Where.List].Word) + " " + Reference, Ref) &&
            Ref.Key.List == Where.List;
  if (!Taken || !Lists.HasCompanion[Ref.Key.List]) return false;
  const std::vector<TCompanionEntry> &Entries = Lists.CompanionIndex[Ref.Key.List];
  std::size_t Lead = LeadOf(AnswerCompanion(Entries, Ref, SHOW_BY_RULE));
  if (Lead >= Entries.size()) return false;
  Target = {Ref.Key.List, false, Entries[Lead].Section};
  return true;
}

bool TTableResolver::Resolve(const TSiteLists &Lists, const TSiteContext &, const std::string &Reference,
                             TSiteTarget &Target) const {
  TReference Ref;
  if (Reference.empty() || Reference[0] != '#' || !ParseReference(Reference, Ref) || Ref.Kind != REF_TABLE)
    return false;
  char Number[16];
  std::snprintf(Number, sizeof Number, "%05ld", Ref.Table);
  std::size_t T = Lists.Interrupts.FindTable(Number);
  if (T == std::string::npos) return false;
  Target = {SITE_INTERRUPTS, true, T};
  return true;
}

namespace {

// "AH=26h", "AX=4B00h", "BL=02h": an item that names registers only.
bool Relative(const std::string &Item) {
  std::size_t Eq = Item.find('=');
  if (Eq < 2 || Eq > 3) return false;
  for (std::size_t I = 0; I < Eq; ++I) {
    char C = Item[I];
    if (!((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (I > 0 && C >= '0' && C <= '9'))) return false;
  }
  return true;
}

}  // namespace

bool InterruptReferenceText(const std::string &Item, int IntNo, std::string &Text) {
  Text = Item;
  if (Text.compare(0, 4, "INT ") == 0 || Text.compare(0, 4, "int ") == 0) return true;
  // A relative item takes the interrupt of the entry it stands in.
  if (IntNo < 0 || IntNo > 255 || !Relative(Item)) return false;
  char Head[16];
  std::snprintf(Head, sizeof Head, "INT %02X/", IntNo);
  Text = Head + Item;
  return true;
}

bool TInterruptResolver::Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
                                 TSiteTarget &Target) const {
  int IntNo = Where.List == SITE_INTERRUPTS && Where.Section < Lists.InterruptKeys.size()
                  ? Lists.InterruptKeys[Where.Section].IntNo
                  : -1;
  std::string Text;
  if (!InterruptReferenceText(Reference, IntNo, Text)) return false;
  if (Answered != &Lists) {
    Answers.clear();
    Answered = &Lists;
  }
  auto Known = Answers.find(Text);
  if (Known != Answers.end()) {
    if (Known->second.first) Target = Known->second.second;
    return Known->second.first;
  }
  bool Found = false;
  TReference Ref;
  if (ParseReference(Text, Ref) && Ref.Kind == REF_INT && Ref.Key.IntNo >= 0 && Ref.Key.IntNo <= 255) {
    // The entries that can answer: those that name the reference's first
    // register with its value, and those that do not name it; every entry
    // of the interrupt for a reference without a register. In list order.
    std::vector<std::size_t> Of;
    if (Ref.Key.Count == 0) {
      Of = Lists.EntriesOf[Ref.Key.IntNo];
    } else {
      const TRegister &First = Ref.Key.Regs[0];
      auto With = Lists.EntriesWith.find({Ref.Key.IntNo, First.Name, First.Value});
      std::vector<std::size_t> Without = Lists.EntriesWithout(Ref.Key.IntNo, First.Name);
      if (With != Lists.EntriesWith.end())
        std::merge(With->second.begin(), With->second.end(), Without.begin(), Without.end(), std::back_inserter(Of));
      else
        Of = Without;
    }
    // How they answer, by the rule of every answer: the link leads where
    // intshow leads.
    std::vector<TCandidate> Candidates;
    for (std::size_t I = 0; I < Of.size(); ++I) {
      TMatch M = MatchKey(Ref, Lists.InterruptKeys[Of[I]]);
      if (M == MATCH_NONE) continue;
      bool Holds = !Ref.Qualifier.empty() && TextHolds(Lists.InterruptTitles[Of[I]].c_str(), Ref.Qualifier);
      Candidates.push_back({I, M, Holds});
    }
    std::size_t Lead = LeadOf(ChooseAnswer(Candidates, !Ref.Qualifier.empty(), SHOW_BY_RULE));
    if (Lead < Of.size()) {
      Target = {SITE_INTERRUPTS, false, Of[Lead]};
      Found = true;
    }
  }
  Answers[Text] = {Found, Found ? Target : TSiteTarget()};
  return Found;
}

std::unique_ptr<TSiteResolver> MakeSiteResolver() {
  std::unique_ptr<TResolverChain> Chain(new TResolverChain);
  Chain->Add(std::unique_ptr<TSiteResolver>(new TCompanionResolver));
  Chain->Add(std::unique_ptr<TSiteResolver>(new TTableResolver));
  Chain->Add(std::unique_ptr<TSiteResolver>(new TInterruptResolver));
  return std::unique_ptr<TSiteResolver>(Chain.release());
}

bool TResolverChain::Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
                             TSiteTarget &Target) const {
  for (const auto &R : Resolvers)
    if (R->Resolve(Lists, Where, Reference, Target)) return true;
  return false;
}

namespace {

bool IsAlnum(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

std::string Hex2(int N) {
  char B[3];
  std::snprintf(B, sizeof B, "%02X", N & 0xFF);
  return B;
}

}  // namespace

bool InterruptKey(const std::string &Sep, int &IntNo, std::string &Key) {
  TEntryKey Entry;
  if (!TakeEntryKey(Sep.substr(0, LINE_SIZE - 1).c_str(), Entry)) return false;
  IntNo = Entry.IntNo;
  Key = KeyText(Entry);
  return true;
}

namespace {

// ---------------------------------------------------------------- layout

struct TPlace {
  std::string Page;
  std::string Id;
};

// The entries of a page that share their first register value ("AH=4Ch"
// on an interrupt's page, "PORT 00xxh" on the ports' page), for its table
// of contents. The group's anchor stands before its first entry.
struct TGroup {
  std::string Label;  // CP437
  std::string Id;
  std::vector<std::size_t> Sections;  // its entries, in list order
};

struct TPage {
  std::string File;
  std::string Title;
  int List = SITE_INTERRUPTS;
  std::vector<std::size_t> Sections;  // in list order
  std::vector<TGroup> Groups;         // in the order of their first entries
  // A list's page too long to open at once is made of parts: the page
  // itself (Parts: its parts' pages) holds the table of contents and an
  // anchor for every id of its parts, which lead there; each part (Whole:
  // that page) holds some of the entries.
  std::vector<std::size_t> Parts;
  std::string Whole;
  std::size_t Part = 0;  // from 1
};

// The entries of a part of a long page, and the number above which a page
// is made of parts.
const std::size_t PART_ENTRIES = 200, SPLIT_ABOVE = 300;

std::string Utf8(const std::string &Cp437) {
  std::string Out;
  Cp437ToUtf8(Cp437.data(), Cp437.size(), Out);
  return Out;
}

// The items of a list (each "<li>...</li>\n") of the class Class (none
// when empty): one list, or for a long one lists of CHUNK_ITEMS one after
// the other, which the browser lays out as they come near the screen
// (ul.chunk).
const std::size_t CHUNK_ITEMS = 100;
std::string ChunkedList(const std::vector<std::string> &Items, const std::string &Class = std::string()) {
  std::string Classes = Items.size() > CHUNK_ITEMS ? (Class.empty() ? "chunk" : Class + " chunk") : Class;
  std::string Open = Classes.empty() ? "<ul>\n" : "<ul class=\"" + Classes + "\">\n";
  std::string Out;
  for (std::size_t N = 0; N < Items.size(); ++N) {
    if (N % CHUNK_ITEMS == 0) Out += N == 0 ? Open : "</ul>\n" + Open;
    Out += Items[N];
  }
  return Items.empty() ? Out : Out + "</ul>\n";
}

// Tabs to blanks, at every eighth column.
std::string Expand(const std::string &S) {
  std::string Out;
  for (char C : S) {
    if (C == '\t') {
      do Out.push_back(' ');
      while (Out.size() % 8 != 0);
    } else {
      Out.push_back(C);
    }
  }
  return Out;
}

void Escape(const std::string &Utf, std::string &Out) {
  for (char C : Utf) {
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '"': Out += "&quot;"; break;
      default:
        // Control characters other than the tab have no place in a page.
        if (static_cast<unsigned char>(C) < 0x20 && C != '\t')
          Out += "&#x" + Hex2(static_cast<unsigned char>(C)) + ";";
        else
          Out.push_back(C);
    }
  }
}

std::string Html(const std::string &Cp437) {
  std::string Out;
  Escape(Utf8(Expand(Cp437)), Out);
  return Out;
}

// An id from a key text: letters, digits and dashes.
std::string IdFrom(const std::string &Text) {
  std::string Id;
  for (char C : Text) {
    if (IsAlnum(C))
      Id.push_back(C);
    else if (!Id.empty() && Id.back() != '-')
      Id.push_back('-');
  }
  while (!Id.empty() && Id.back() == '-') Id.pop_back();
  return Id;
}

std::string Lower(std::string S) {
  for (char &C : S)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return S;
}

// The id of a list page's table of contents, which no entry may take.
const char CONTENTS_ID[] = "contents";

class TLayout {
 public:
  explicit TLayout(const TSiteLists &L) : Lists(L) {}
  void Build();

  const TSiteLists &Lists;
  std::vector<TPage> Pages;
  std::map<std::string, std::size_t> PageByFile;
  // Per list (0: interrupts, 1 + N: companion N): the place of each section
  // and each table.
  std::vector<TPlace> SectionPlace[1 + COMPANION_COUNT];
  std::vector<TPlace> TablePlace[1 + COMPANION_COUNT];
  std::vector<std::string> SectionHeading[1 + COMPANION_COUNT];  // CP437
  std::vector<bool> SectionEntry[1 + COMPANION_COUNT];           // an entry (searchable)
  int IntCount[256] = {};

  static int Slot(int List) { return List == SITE_INTERRUPTS ? 0 : 1 + List; }
  std::string Href(const std::string &FromPage, const TPlace &P) const {
    return (P.Page == FromPage ? std::string() : P.Page) + "#" + P.Id;
  }

 private:
  std::size_t PageFor(const std::string &File, const std::string &Title, int List) {
    auto It = PageByFile.find(File);
    if (It != PageByFile.end()) return It->second;
    TPage P;
    P.File = File;
    P.Title = Title;
    P.List = List;
    Pages.push_back(P);
    PageByFile[File] = Pages.size() - 1;
    // The page's own ids are taken before any entry can ask for one.
    Used[File].insert(CONTENTS_ID);
    return Pages.size() - 1;
  }
  std::map<std::string, std::set<std::string>> Used;  // ids per page
  // Per page and id asked for: the suffix to try next (those below it are taken).
  std::map<std::string, std::map<std::string, int>> NextSuffix;
  // Ids are unique on a page and its parts alike: the ids of the parts are
  // the page's own.
  std::string UniqueId(const std::string &PageFile, std::string Id) {
    auto Own = PageByFile.find(PageFile);
    std::string Page = Own != PageByFile.end() && !Pages[Own->second].Whole.empty() ? Pages[Own->second].Whole : PageFile;
    std::set<std::string> &U = Used[Page];
    std::string Try = Id;
    if (U.count(Try) != 0) {
      int &N = NextSuffix[Page].emplace(Id, 2).first->second;
      for (Try = NthId(Id, N - 1); U.count(Try) != 0; Try = NthId(Id, N - 1)) ++N;
      ++N;
    }
    U.insert(Try);
    return Try;
  }
  void Place(int List);
  void Group(TPage &P);
  // The page of a list's entry: Whole, or its part for the Ordinal-th entry
  // (from 0) of Count.
  std::string PartOf(const std::string &Whole, const std::string &Title, int List, std::size_t Ordinal,
                     std::size_t Count);
};

// The name a note section gives itself on its separator line
// ("--------!---CATEGORIES---"), else "Notes".
std::string NoteName(const std::string &Sep) {
  std::string Name;
  for (std::size_t I = 11; I < Sep.size(); ++I)
    if (Sep[I] != '-') Name.push_back(Sep[I]);
    else if (!Name.empty() && Name.back() != ' ') Name.push_back(' ');
  while (!Name.empty() && Name.back() == ' ') Name.pop_back();
  return Name.empty() ? "Notes" : Name;
}

void TLayout::Place(int List) {
  const TListText &T = Lists.List(List);
  int S = Slot(List);
  // A companion list has its page even when it holds nothing: the index
  // links to every one found.
  if (List != SITE_INTERRUPTS) PageFor(COMPANION_LISTS[List].Page, COMPANION_LISTS[List].Name, List);
  SectionPlace[S].resize(T.Sections.size());
  SectionHeading[S].resize(T.Sections.size());
  SectionEntry[S].assign(T.Sections.size(), false);
  std::string CurrentPage;
  std::vector<std::size_t> Order;
  std::size_t Ordinal[256] = {}, CompanionOrdinal = 0;
  for (std::size_t N = 0; N < T.Sections.size(); ++N) {
    const TListSection &Sec = T.Sections[N];
    std::string Sep = Sec.Preamble ? std::string() : T.Line(Sec.FirstLine);
    std::string Title = !Sec.Preamble && Sec.FirstLine + 1 < Sec.EndLine ? T.Line(Sec.FirstLine + 1) : std::string();
    std::string Page, Id, Heading;
    if (List == SITE_INTERRUPTS) {
      int IntNo;
      std::string Key;
      if (!Sec.Preamble && InterruptKey(Sep, IntNo, Key)) {
        Page = "int" + Lower(Hex2(IntNo)) + ".html";
        PageFor(Page, "INT " + Hex2(IntNo), List);
        Page = PartOf(Page, "INT " + Hex2(IntNo), List, Ordinal[IntNo]++, Lists.EntriesOf[IntNo].size());
        Id = InterruptEntryId(Sep);
        if (Id.empty()) Id = "s" + std::to_string(N);
        Heading = InterruptEntryHeading(Key, Title);
        SectionEntry[S][N] = true;
        ++IntCount[IntNo];
        CurrentPage = Page;
      } else {
        Page = CurrentPage.empty() ? "notes.html" : CurrentPage;
        if (CurrentPage.empty()) PageFor(Page, "About the interrupt list", List);
        Id = "s" + std::to_string(N);
        Heading = Sec.Preamble ? "The interrupt list" : NoteName(Sep);
      }
    } else {
      const TCompanionList &C = COMPANION_LISTS[List];
      TCompanionKey Key;
      std::size_t End = 0;
      bool Entry = !Sec.Preamble && Sec.Category != '!' && ReadCompanionKey(Title, Key, End) && Key.List == List;
      // What comes before an entry goes with it.
      Page = PartOf(C.Page, C.Name, List, Entry ? CompanionOrdinal++ : CompanionOrdinal,
                    Lists.CompanionIndex[List].size());
      if (Entry) {
        Id = IdFrom(Title.substr(0, End));
        Heading = Title;
        SectionEntry[S][N] = true;
      } else {
        Id = "s" + std::to_string(N);
        Heading = Sec.Preamble ? std::string(C.Name) + " (" + C.File + ")" : NoteName(Sep);
      }
    }
    Id = UniqueId(Page, Id);
    SectionPlace[S][N] = {Page, Id};
    SectionHeading[S][N] = Heading;
    Pages[PageByFile[Page]].Sections.push_back(N);
  }
  TablePlace[S].resize(T.Tables.size());
  for (std::size_t N = 0; N < T.Tables.size(); ++N) {
    const std::string &Page = SectionPlace[S][T.Tables[N].Section].Page;
    TablePlace[S][N] = {Page, UniqueId(Page, "T" + T.Tables[N].Number)};
  }
}

// The group of a companion entry from its key ("PORT 0060h-0064h"): the
// key's first number with its last two hex digits as "xx" (one when it has
// three or fewer): "PORT 00xxh", "MSR 000000xxh", "CMOS 0xh".
std::string CompanionGroup(const std::string &Key) {
  std::size_t Start = Key.find(' ');
  Start = Start == std::string::npos ? 0 : Start + 1;
  while (Start < Key.size() && !IsHex(Key[Start])) ++Start;
  std::size_t End = Start;
  while (End < Key.size() && IsHex(Key[End])) ++End;
  if (End == Start) return Key;
  std::size_t Keep = End - Start >= 4 ? End - Start - 2 : End - Start - 1;
  std::string Label = Key.substr(0, Start + Keep) + std::string(End - Start - Keep, 'x');
  if (End < Key.size() && (Key[End] == 'h' || Key[End] == 'H')) Label += 'h';
  return Label;
}

void TLayout::Group(TPage &P) {
  const TListText &T = Lists.List(P.List);
  int S = Slot(P.List);
  std::map<std::string, std::size_t> ByLabel;
  std::vector<std::size_t> Sections = P.Sections;
  for (std::size_t Part : P.Parts)
    Sections.insert(Sections.end(), Pages[Part].Sections.begin(), Pages[Part].Sections.end());
  for (std::size_t Sec : Sections) {
    if (!SectionEntry[S][Sec]) continue;
    std::string Label;
    if (P.List == SITE_INTERRUPTS) {
      // The first register the separator line names, with its value.
      const TEntryKey &Key = Lists.InterruptKeys[Sec];
      if (Key.Count == 0) {
        Label = KeyText(Key);
      } else {
        TEntryKey First;
        First.IntNo = Key.IntNo;
        First.Add(Key.Regs[0].Name, Key.Regs[0].Value);
        Label = KeyText(First);
        std::size_t Slash = Label.find('/');
        if (Slash != std::string::npos) Label = Label.substr(Slash + 1);
      }
    } else {
      TCompanionKey Key;
      std::size_t End = 0;
      std::string Title = T.Line(T.Sections[Sec].FirstLine + 1);
      Label = ReadCompanionKey(Title, Key, End) ? CompanionGroup(Title.substr(0, End)) : std::string("Other");
    }
    auto It = ByLabel.find(Label);
    if (It == ByLabel.end()) {
      It = ByLabel.emplace(Label, P.Groups.size()).first;
      P.Groups.push_back({Label, UniqueId(P.File, "g-" + IdFrom(Label)), {}});
    }
    P.Groups[It->second].Sections.push_back(Sec);
  }
}

// The page of the Ordinal-th (from 0) of Count entries of the page Whole:
// Whole, or the page of its part.
std::string PartName(const std::string &Whole, std::size_t Ordinal, std::size_t Count, std::size_t &Part,
                     std::size_t &Parts) {
  if (Count <= SPLIT_ABOVE) return Whole;
  Parts = (Count + PART_ENTRIES - 1) / PART_ENTRIES;
  Part = std::min(Ordinal, Count - 1) * Parts / Count + 1;  // even parts
  return Whole.substr(0, Whole.size() - 5) + "-" + std::to_string(Part) + ".html";
}

std::string TLayout::PartOf(const std::string &Whole, const std::string &Title, int List, std::size_t Ordinal,
                            std::size_t Count) {
  std::size_t Part = 0, Parts = 0;
  std::string Page = PartName(Whole, Ordinal, Count, Part, Parts);
  if (Page == Whole) return Whole;
  if (PageByFile.count(Page) == 0) {
    std::size_t W = PageFor(Whole, Title, List);
    std::size_t N = PageFor(Page, Title + ", part " + std::to_string(Part) + " of " + std::to_string(Parts), List);
    Pages[N].Whole = Whole;
    Pages[N].Part = Part;
    Pages[W].Parts.push_back(N);
  }
  return Page;
}

void TLayout::Build() {
  Place(SITE_INTERRUPTS);
  for (int C = 0; C < COMPANION_COUNT; ++C)
    if (Lists.HasCompanion[C]) Place(C);
  // Group anchors come after every entry's and table's id, which stay as
  // they were.
  for (TPage &P : Pages)
    if (P.Whole.empty()) Group(P);
}

// ---------------------------------------------------------------- text

class TRenderer {
 public:
  TRenderer(const TLayout &L, const TSiteResolver &R) : Layout(L), Resolver(R) {}
  // One line of a list as HTML, its references linked.
  void Line(const std::string &Page, int List, std::size_t Section, const std::string &Text, std::string &Out) const;

 private:
  const TLayout &Layout;
  const TSiteResolver &Resolver;
  std::string HrefFor(const std::string &Page, int List, std::size_t Section, const std::string &Ref) const;
  void Emit(const std::string &Piece, std::size_t &Column, std::string &Out) const;
};

std::string TRenderer::HrefFor(const std::string &Page, int List, std::size_t Section, const std::string &Ref) const {
  TSiteTarget Target;
  TSiteContext Where{List, Section};
  if (Ref.empty() || !Resolver.Resolve(Layout.Lists, Where, Ref, Target)) return std::string();
  int S = TLayout::Slot(Target.List);
  const std::vector<TPlace> &Places = Target.Table ? Layout.TablePlace[S] : Layout.SectionPlace[S];
  if (Target.Index >= Places.size()) return std::string();
  return Layout.Href(Page, Places[Target.Index]);
}

// Writes Piece (CP437), its tabs expanded from Column on.
void TRenderer::Emit(const std::string &Piece, std::size_t &Column, std::string &Out) const {
  std::string Plain;
  for (char C : Piece) {
    if (C == '\t') {
      do {
        Plain.push_back(' ');
        ++Column;
      } while (Column % 8 != 0);
    } else {
      Plain.push_back(C);
      ++Column;
    }
  }
  Escape(Utf8(Plain), Out);
}


}  // namespace

std::string InterruptEntryPage(int IntNo, std::size_t Ordinal, std::size_t Count) {
  std::size_t Part = 0, Parts = 0;
  return PartName("int" + Lower(Hex2(IntNo)) + ".html", Ordinal, Count, Part, Parts);
}

std::string InterruptEntryId(const std::string &Separator) {
  // From the key's columns.
  return Separator.size() > SEPARATOR_INTNO
             ? IdFrom(Separator.substr(SEPARATOR_INTNO, SEPARATOR_END - SEPARATOR_INTNO))
             : std::string();
}

std::string NthId(const std::string &Id, std::size_t N) { return N == 0 ? Id : Id + "-" + std::to_string(N + 1); }

std::string InterruptEntryHeading(const std::string &Key, const std::string &TitleLine) {
  // The title line without "INT nn": its flag word and title.
  bool Int = TitleLine.compare(0, 4, "INT ") == 0 && TitleLine.size() >= 6;
  return Key + (Int ? TitleLine.substr(6) : " - " + TitleLine);
}

// The items of a SeeAlso line: from Start to End (before the comma), the
// item itself from Word to WordEnd, without the blanks around it.
struct TSeeAlsoPiece {
  std::size_t Start, Word, WordEnd, End;
};

static std::vector<TSeeAlsoPiece> SeeAlsoPieces(const std::string &Text) {
  std::vector<TSeeAlsoPiece> Pieces;
  std::size_t At = 8;
  while (At < Text.size()) {
    std::size_t End = At;
    bool Quoted = false;
    while (End < Text.size() && (Quoted || Text[End] != ',')) {
      if (Text[End] == '"') Quoted = !Quoted;
      ++End;
    }
    std::size_t Lead = Text.find_first_not_of(" \t", At);
    if (Lead == std::string::npos || Lead > End) Lead = End;
    std::size_t Trail = End;
    while (Trail > Lead && (Text[Trail - 1] == ' ' || Text[Trail - 1] == '\t')) --Trail;
    Pieces.push_back({At, Lead, Trail, End});
    At = End + 1;
  }
  return Pieces;
}

namespace {

void TRenderer::Line(const std::string &Page, int List, std::size_t Section, const std::string &Text,
                     std::string &Out) const {
  std::size_t Column = 0, Plain = 0;
  // A span is taken exactly when its reference has a place: the places in
  // the order of the spans.
  std::vector<std::string> Hrefs;
  auto Names = [&](const std::string &Ref) {
    std::string Href = HrefFor(Page, List, Section, Ref);
    if (!Href.empty()) Hrefs.push_back(Href);
    return !Href.empty();
  };
  std::vector<TSpan> Spans = LinkedSpans(Text, Names);
  for (std::size_t N = 0; N < Spans.size(); ++N) {
    const TSpan &S = Spans[N];
    Emit(Text.substr(Plain, S.Start - Plain), Column, Out);
    Out += "<a href=\"";
    Escape(Hrefs[N], Out);
    Out += "\">";
    Emit(Text.substr(S.Start, S.Length), Column, Out);
    Out += "</a>";
    Plain = S.Start + S.Length;
  }
  Emit(Text.substr(Plain), Column, Out);
}

}  // namespace

// The references of running text Text that name something, as places
// from Offset on.
static void ScanReferences(const std::string &Text, std::size_t Offset,
                           const std::function<bool(const std::string &)> &Names, std::vector<TSpan> &Spans) {
  for (std::size_t At = 0; At < Text.size();) {
    std::size_t Len = MayBeginReference(Text[At]) ? ReferenceAt(Text, At) : 0;
    if (Len != 0 && Names(Text.substr(At, Len))) {
      Spans.push_back({Offset + At, Len});
      At += Len;
    } else {
      ++At;
    }
  }
}

std::vector<TSpan> LinkedSpans(const std::string &Text, const std::function<bool(const std::string &)> &Names) {
  std::vector<TSpan> Spans;
  if (Text.compare(0, 8, "SeeAlso:") != 0) {
    ScanReferences(Text, 0, Names, Spans);
    return Spans;
  }
  // Items split at commas outside quotes, each linked as written; an item
  // that names nothing as a whole may hold references ("#00878 at INT
  // 1A/AX=B10Ah").
  for (const TSeeAlsoPiece &P : SeeAlsoPieces(Text)) {
    std::string Word = Text.substr(P.Word, P.WordEnd - P.Word);
    if (!Word.empty() && Names(Word))
      Spans.push_back({P.Word, Word.size()});
    else
      ScanReferences(Word, P.Word, Names, Spans);
  }
  return Spans;
}

namespace {

// ---------------------------------------------------------------- pages

const char STYLE[] =
    ":root { color-scheme: light dark; --fg: #1a1a1a; --bg: #fdfdfb; --head: #e8eef4; --link: #0645ad;\n"
    "        --visited: #5a3696; --mark: #fff3b0; --rule: #ccc; --focus: #c05000; }\n"
    "@media (prefers-color-scheme: dark) {\n"
    "  :root { --fg: #e6e6e6; --bg: #16181c; --head: #263241; --link: #8cb4ff; --visited: #c9a6ff; --mark: #4a4000;\n"
    "          --rule: #444; --focus: #ffb060; }\n"
    "}\n"
    "body { font-family: sans-serif; margin: 0 auto; max-width: 60em; padding: 0 1em 4em; color: var(--fg);\n"
    "       background: var(--bg); line-height: 1.4; overflow-wrap: break-word; }\n"
    "nav { padding: .6em 0; border-bottom: 1px solid var(--rule); margin-bottom: 1em; }\n"
    "nav a { margin-right: 1em; }\n"
    "h1 { font-size: 1.5em; }\n"
    "h2 { font-size: 1em; font-family: monospace; background: var(--head); padding: .3em .5em; margin: 1.6em 0 .3em;\n"
    "     white-space: pre-wrap; }\n"
    "h3 { font-size: 1.05em; margin: 1.2em 0 .3em; }\n"
    "pre { font-family: monospace; tab-size: 8; white-space: pre; overflow-x: auto; margin: 0 0 0 .5em; }\n"
    "a { color: var(--link); }\n"
    "a:visited { color: var(--visited); }\n"
    ":focus-visible { outline: 3px solid var(--focus); outline-offset: 2px; }\n"
    ":target { background: var(--mark); }\n"
    "/* The sections off the screen are laid out only when they come near it. */\n"
    "main > section { content-visibility: auto; contain-intrinsic-size: auto 30em; }\n"
    "h2.part { font-family: sans-serif; font-size: 1.2em; background: none; padding: 0; }\n"
    "ul.ints { list-style: none; padding: 0; display: flex; flex-wrap: wrap; }\n"
    "ul.ints li { width: 7.5em; }\n"
    "ul.subjects { padding-left: 1.2em; }\n"
    "nav.toc { border: 1px solid var(--rule); padding: .3em 1em; font-size: .95em; }\n"
    "nav.toc ul { padding-left: 1.2em; margin: .2em 0; }\n"
    "nav.toc a { margin-right: 0; }\n"
    "nav.toc summary { cursor: pointer; }\n"
    "nav.toc li, nav.toc summary { line-height: 1.75; }\n"
    "/* A long list is laid out a part at a time, as its parts come near the screen. */\n"
    "ul.chunk, nav.toc ul.chunk { margin: 0; content-visibility: auto; contain-intrinsic-size: auto 140em; }\n"
    "ul.entries li { line-height: 1.75; }\n"
    "ul.others { list-style: none; padding: 0; display: flex; flex-wrap: wrap; gap: .2em 1.2em; }\n"
    "ul.others a, ul.ints a { display: inline-block; min-height: 24px; }\n"
    "form { margin: 1em 0; display: flex; flex-wrap: wrap; gap: .4em; }\n"
    "input[type=search] { width: 24em; max-width: 100%; font-size: 1em; box-sizing: border-box; }\n"
    "@media (max-width: 30em) {\n"
    "  body { padding: 0 .5em 2em; }\n"
    "  pre { font-size: .85em; margin-left: 0; }\n"
    "  ul.ints li { width: 6.5em; }\n"
    "}\n"
    "@media print {\n"
    "  :root { --fg: #000; --bg: #fff; --head: #eee; --link: #000; --visited: #000; --mark: #fff; }\n"
    "  nav, form, p.jump { display: none; }\n"
    "  body { max-width: none; padding: 0; }\n"
    "  main > section { content-visibility: visible; break-inside: avoid-page; }\n"
    "  ul.chunk { content-visibility: visible; }\n"
    "  h2 { break-after: avoid-page; }\n"
    "  pre { white-space: pre-wrap; overflow: visible; }\n"
    "  a { text-decoration: none; }\n"
    "}\n";

std::string PageHead(const std::string &Title) {
  std::string Out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  Escape(Title, Out);
  Out +=
      "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
      "<nav aria-label=\"Site\"><a href=\"index.html\">Index</a><a href=\"search.html\">Search</a></nav>\n<main>\n";
  return Out;
}

const char PAGE_END[] = "</main>\n</body>\n</html>\n";

std::string SearchForm(const std::string &Id) {
  return "<form action=\"search.html\" method=\"get\" role=\"search\">"
         "<input type=\"search\" name=\"q\" id=\"" + Id + "\" placeholder=\"words of a title\" "
         "aria-label=\"Search the titles\"> <button type=\"submit\">Search</button></form>\n";
}

std::string JsonString(const std::string &Utf) {
  std::string Out = "\"";
  for (char C : Utf) {
    unsigned char U = static_cast<unsigned char>(C);
    if (C == '"' || C == '\\')
      (Out += '\\') += C;
    else if (U < 0x20)
      Out += "\\u00" + Hex2(U);
    else if (C == '<')
      Out += "\\u003C";
    else
      Out.push_back(C);
  }
  return Out + "\"";
}

// A page made of parts, opened at an id of one of its parts: on to the part.
// The ids of the tables are in the noscript element's text.
const char WHOLE_PAGE_SCRIPT[] =
    "<script>\n"
    "(function () {\n"
    "  var id = decodeURIComponent(window.location.hash.slice(1));\n"
    "  if (!id) return;\n"
    "  var item = document.getElementById(id);\n"
    "  var tables = document.querySelector('noscript.tables');\n"
    "  if (!item && tables) item = new DOMParser().parseFromString(tables.textContent, 'text/html').getElementById(id);\n"
    "  var link = item ? item.querySelector('a') : null;\n"
    "  var href = link ? link.getAttribute('href') : '#';\n"
    "  if (href.charAt(0) !== '#') window.location.replace(new URL(href, window.location.href).href);\n"
    "})();\n"
    "</script>\n";

const char SEARCH_PAGE_SCRIPT[] =
    "<script>\n"
    "(function () {\n"
    "  var params = new URLSearchParams(window.location.search);\n"
    "  var q = params.get('q') || '';\n"
    "  document.getElementById('q').value = q;\n"
    "  // Letters in any case: ASCII ones, as intshow -s compares them.\n"
    "  function lower(s) { return s.replace(/[A-Z]/g, function (c) { return c.toLowerCase(); }); }\n"
    "  function wordChar(c) { return /[0-9A-Za-z]/.test(c) || c.charCodeAt(0) >= 128; }\n"
    "  // Every word of the query begins a word of the title line.\n"
    "  function begins(text, word) {\n"
    "    for (var at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))\n"
    "      if (at === 0 || !wordChar(text.charAt(at - 1))) return true;\n"
    "    return false;\n"
    "  }\n"
    "  var words = lower(q).split(/[ \\t]+/).filter(function (w) { return w.length > 0; });\n"
    "  var list = document.getElementById('results');\n"
    "  var status = document.getElementById('status');\n"
    "  if (words.length === 0) { status.textContent = 'Give words that the titles hold.'; return; }\n"
    "  // The titles of every list (search.js) are loaded only for a search.\n"
    "  var data = document.createElement('script');\n"
    "  data.src = 'search.js';\n"
    "  data.onload = search;\n"
    "  data.onerror = function () { status.textContent = 'The titles (search.js) could not be loaded.'; };\n"
    "  document.body.appendChild(data);\n"
    "  function search() {\n"
    "    var found = 0, shown = 500;\n"
    "    for (var i = 0; i < KARVO_SEARCH.length; i++) {\n"
    "      var title = KARVO_SEARCH[i][0], text = lower(KARVO_SEARCH[i][2] || title), all = true;\n"
    "      for (var w = 0; w < words.length && all; w++) all = begins(text, words[w]);\n"
    "      if (!all) continue;\n"
    "      found++;\n"
    "      if (found > shown) continue;\n"
    "      var item = document.createElement('li'), link = document.createElement('a');\n"
    "      link.href = KARVO_SEARCH[i][1];\n"
    "      link.textContent = title;\n"
    "      item.appendChild(link);\n"
    "      list.appendChild(item);\n"
    "    }\n"
    "    status.textContent = found === 0 ? 'No title holds all of these words.' :\n"
    "      found + (found === 1 ? ' entry' : ' entries') + (found > shown ? ', the first ' + shown + ' shown' : '');\n"
    "  }\n"
    "})();\n"
    "</script>\n";


// The leading words of a title line, what the entry belongs to: the part
// between its first " - " and the next ("INT 13 - DISK - RESET DISK SYSTEM":
// "DISK"), without a trailing version ("DOS 2+": "DOS"). Empty when the
// title has no such part.
std::string LeadingWords(const std::string &Title) {
  std::size_t Start = Title.find(" - ");
  if (Start == std::string::npos) return std::string();
  Start += 3;
  std::size_t End = Title.find(" - ", Start);
  if (End == std::string::npos) return std::string();
  std::string Words = Title.substr(Start, End - Start);
  for (;;) {
    std::size_t Blank = Words.find_last_of(' ');
    if (Blank == std::string::npos) break;
    char C = Words[Blank + 1];
    bool Version = (C >= '0' && C <= '9') || ((C == 'v' || C == 'V') && Blank + 2 < Words.size() &&
                                              Words[Blank + 2] >= '0' && Words[Blank + 2] <= '9');
    if (!Version) break;
    Words.erase(Blank);
  }
  while (!Words.empty() && Words.back() == ' ') Words.pop_back();
  return Words;
}

// What a set of entries is about: the leading words most of them have,
// the three most frequent (the first met first among equals).
class TSubject {
 public:
  void Add(const std::string &Title) {
    std::string W = LeadingWords(Title);
    if (W.empty()) return;
    auto It = Count.find(W);
    if (It == Count.end()) {
      Count[W] = 1;
      Order.push_back(W);
    } else {
      ++It->second;
    }
  }
  // CP437, "DISK, FIXED DISK, FLOPPY"; empty when no title had any.
  std::string Text() const {
    std::vector<std::string> Top = Order;
    std::stable_sort(Top.begin(), Top.end(),
                     [&](const std::string &A, const std::string &B) { return Count.at(A) > Count.at(B); });
    std::string Out;
    for (std::size_t I = 0; I < Top.size() && I < 3; ++I) Out += (I ? ", " : "") + Top[I];
    return Out;
  }

 private:
  std::map<std::string, int> Count;
  std::vector<std::string> Order;
};

// ---------------------------------------------------------------- files

class TWriter {
 public:
  explicit TWriter(std::string Work) : Folder(std::move(Work)) {}
  // Each page written whole and stored on the device before the next.
  bool Put(const std::string &Name, const std::string &Text) {
    if (!TreeWriteFile(Folder + "/" + Name, Text)) return false;
    Names.push_back(Name);
    return true;
  }
  std::string Folder;
  std::vector<std::string> Names;
};

// A name this program writes into a site folder: no separators, no dots in
// front, one of its own endings.
bool SiteFileName(const std::string &Name) {
  if (Name.empty() || Name[0] == '.' || Name.size() > 64) return false;
  for (char C : Name)
    if (!(IsAlnum(C) || C == '-' || C == '.' || C == '_')) return false;
  auto Ends = [&](const char *E) {
    std::string S = E;
    return Name.size() > S.size() && Name.compare(Name.size() - S.size(), S.size(), S) == 0;
  };
  return Ends(".html") || Ends(".js") || Ends(".css");
}

// The site's files that a manifest names (the file that names them).
std::vector<std::string> ReadManifest(const std::string &File) {
  std::vector<std::string> Names;
  std::string Text;
  if (!TreeReadFile(File, Text, 1 << 20)) return Names;
  std::size_t At = 0;
  while (At < Text.size()) {
    std::size_t End = Text.find('\n', At);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(At, End - At);
    if (SiteFileName(Line)) Names.push_back(Line);
    At = End + 1;
  }
  return Names;
}

class TSiteBuilder {
 public:
  TSiteBuilder(const TSiteLists &L, const TSiteResolver &R, TWriter &W)
      : Lists(L), Layout(L), Render(Layout, R), Writer(W) {}
  bool Run();

 private:
  const TSiteLists &Lists;
  TLayout Layout;
  TRenderer Render;
  TWriter &Writer;
  std::map<int, std::map<std::size_t, std::vector<std::size_t>>> TablesAtOf;
  bool ListPage(const TPage &P);
  std::string Contents(const TPage &P) const;
  std::string PartLinks(const TPage &P) const;
  bool WholePage(const TPage &P, std::string &Out);
  bool IndexPage();
  bool CategoryPages();
  bool SearchPage();
};

bool TSiteBuilder::ListPage(const TPage &P) {
  const TListText &T = Lists.List(P.List);
  int S = TLayout::Slot(P.List);
  std::string Out = PageHead(P.Title);
  Out += "<h1>";
  Escape(P.Title, Out);
  Out += "</h1>\n";
  if (!P.Parts.empty()) return WholePage(P, Out);
  // The table of contents (of the whole page for a part); each group's
  // anchor before its first entry.
  std::map<std::size_t, std::string> GroupAt;
  const TPage &Whole = P.Whole.empty() ? P : Layout.Pages[Layout.PageByFile.at(P.Whole)];
  if (!P.Whole.empty()) Out += PartLinks(P);
  else if (!P.Groups.empty()) Out += Contents(P);
  for (const TGroup &G : Whole.Groups) GroupAt[G.Sections.front()] = G.Id;
  // Where each table starts, by line: once per list, not per page.
  auto Known = TablesAtOf.find(P.List);
  if (Known == TablesAtOf.end()) {
    Known = TablesAtOf.emplace(P.List, std::map<std::size_t, std::vector<std::size_t>>()).first;
    for (std::size_t N = 0; N < T.Tables.size(); ++N) Known->second[T.Tables[N].FirstLine].push_back(N);
  }
  const std::map<std::size_t, std::vector<std::size_t>> &TablesAt = Known->second;
  for (std::size_t Sec : P.Sections) {
    const TListSection &Section = T.Sections[Sec];
    const TPlace &Place = Layout.SectionPlace[S][Sec];
    bool Entry = Layout.SectionEntry[S][Sec];
    auto Group = GroupAt.find(Sec);
    if (Group != GroupAt.end()) Out += "<span class=\"group\" id=\"" + Group->second + "\"></span>\n";
    Out += "<section id=\"" + Place.Id + "\">\n<h2>" + Html(Layout.SectionHeading[S][Sec]) + "</h2>\n<pre>";
    // An entry's title is its heading; a note shows every line after its
    // separator, the preamble every line.
    std::size_t First = Section.Preamble ? Section.FirstLine : Section.FirstLine + (Entry ? 2 : 1);
    auto Anchors = [&](std::size_t N) {
      auto Tables = TablesAt.find(N);
      if (Tables != TablesAt.end())
        for (std::size_t Table : Tables->second) Out += "<span id=\"" + Layout.TablePlace[S][Table].Id + "\"></span>";
    };
    // A table that starts on a line shown as the heading (its caption on
    // the separator line, its marker on the title line) is anchored at the
    // start of the text.
    for (std::size_t N = Section.FirstLine; N < First && N < Section.EndLine; ++N) Anchors(N);
    for (std::size_t N = First; N < Section.EndLine; ++N) {
      Anchors(N);
      Render.Line(P.File, P.List, Sec, T.Line(N), Out);
      Out += "\n";
    }
    Out += "</pre>\n</section>\n";
    if (BreakPending()) return false;
  }
  if (!P.Whole.empty()) Out += PartLinks(P);
  Out += PAGE_END;
  return Writer.Put(P.File, Out);
}

// The way from a part to its page and the parts beside it.
std::string TSiteBuilder::PartLinks(const TPage &P) const {
  const TPage &Whole = Layout.Pages[Layout.PageByFile.at(P.Whole)];
  std::string Out = "<p class=\"parts\"><a href=\"" + Whole.File + "\">Contents of " + Whole.Title + "</a>";
  for (std::size_t N : Whole.Parts) {
    const TPage &Part = Layout.Pages[N];
    if (Part.Part + 1 == P.Part) Out += " \xC2\xB7 <a href=\"" + Part.File + "\" rel=\"prev\">part " + std::to_string(Part.Part) + "</a>";
    if (Part.Part == P.Part + 1) Out += " \xC2\xB7 <a href=\"" + Part.File + "\" rel=\"next\">part " + std::to_string(Part.Part) + "</a>";
  }
  return Out + "</p>\n";
}

// A page made of parts: its table of contents, then the other ids its
// parts hold (tables, notes), each leading to its part; a link to one of
// them goes on to the part at once where scripts run.
bool TSiteBuilder::WholePage(const TPage &P, std::string &Out) {
  int S = TLayout::Slot(P.List);
  const TListText &T = Lists.List(P.List);
  Out += "<p class=\"parts\">In " + std::to_string(P.Parts.size()) + " parts:";
  for (std::size_t N : P.Parts) {
    const TPage &Part = Layout.Pages[N];
    Out += " <a href=\"" + Part.File + "\">part " + std::to_string(Part.Part) + "</a>";
  }
  Out += "</p>\n" + Contents(P);
  std::string Notes, Tables;
  for (std::size_t N : P.Parts) {
    const TPage &Part = Layout.Pages[N];
    for (std::size_t Sec : Part.Sections) {
      if (Layout.SectionEntry[S][Sec]) continue;
      const TPlace &Place = Layout.SectionPlace[S][Sec];
      Notes += "<li id=\"" + Place.Id + "\"><a href=\"" + Layout.Href(P.File, Place) + "\">" +
               Html(Layout.SectionHeading[S][Sec]) + "</a></li>\n";
    }
  }
  for (std::size_t N = 0; N < T.Tables.size(); ++N) {
    const TPlace &Place = Layout.TablePlace[S][N];
    const TPage &On = Layout.Pages[Layout.PageByFile.at(Place.Page)];
    if (On.Whole != P.File) continue;
    Tables += "<li id=\"" + Place.Id + "\"><a href=\"" + Layout.Href(P.File, Place) + "\">Table " +
              Html(T.Tables[N].Number) + "</a></li>\n";
  }
  if (!Notes.empty()) Out += "<h2 class=\"part\">Notes</h2>\n<ul class=\"others\">\n" + Notes + "</ul>\n";
  // The tables (a thousand on the longest pages) only for a browser that
  // runs no scripts: where scripts run, a noscript element is a single
  // text, which the page's script reads when it is opened at a table's id.
  if (!Tables.empty())
    Out += "<noscript class=\"tables\"><h2 class=\"part\">Tables</h2>\n<ul class=\"others\">\n" + Tables + "</ul></noscript>\n";
  Out += WHOLE_PAGE_SCRIPT;
  Out += PAGE_END;
  return Writer.Put(P.File, Out);
}

// The table of contents of a list's page: its groups, each with its
// entries and their titles; a group of several entries folded.
std::string TSiteBuilder::Contents(const TPage &P) const {
  int S = TLayout::Slot(P.List);
  std::string Out = std::string("<nav class=\"toc\" aria-labelledby=\"") + CONTENTS_ID + "\">\n<h2 class=\"part\" id=\"" +
                    CONTENTS_ID + "\">Contents</h2>\n";
  std::vector<std::string> Items;
  // On a page made of parts each item holds its entry's id, so that the
  // page's old links lead on to the part.
  bool Anchors = !P.Parts.empty();
  auto Item = [&](std::size_t Sec) {
    const TPlace &Place = Layout.SectionPlace[S][Sec];
    return std::string(Anchors ? "<li id=\"" + Place.Id + "\">" : "<li>") + "<a href=\"" + Layout.Href(P.File, Place) +
           "\">" + Html(Layout.SectionHeading[S][Sec]) + "</a></li>\n";
  };
  for (const TGroup &G : P.Groups) {
    if (G.Sections.size() == 1) {
      Items.push_back(Item(G.Sections.front()));
      continue;
    }
    // The group with the title of its first entry.
    const std::string &First = Layout.SectionHeading[S][G.Sections.front()];
    std::size_t Dash = First.find(" - ");
    TPlace Group{Layout.SectionPlace[S][G.Sections.front()].Page, G.Id};
    std::string Folded = "<li><details><summary><a href=\"" + Layout.Href(P.File, Group) + "\">" + Html(G.Label) +
                         "</a>" + (Dash == std::string::npos ? std::string() : " " + Html(First.substr(Dash + 3))) +
                         " (" + std::to_string(G.Sections.size()) + " entries)</summary>\n<ul>\n";
    for (std::size_t Sec : G.Sections) Folded += Item(Sec);
    Items.push_back(Folded + "</ul></details></li>\n");
  }
  return Out + ChunkedList(Items) + "</nav>\n";
}

bool TSiteBuilder::IndexPage() {
  const TListText &T = Lists.Interrupts;
  std::map<char, std::string> Names = CategoryNames(T);
  auto CategoryName = [&](char C) {
    auto It = Names.find(C);
    return C == '-' ? std::string("not classified") : It != Names.end() ? It->second : std::string();
  };
  // What each interrupt and each category is for: the leading words of
  // their entries' titles, and each interrupt's most frequent category.
  TSubject IntSubject[256];
  std::map<char, int> IntCategories[256];
  std::map<char, TSubject> CategorySubject;
  std::map<char, int> Counts;
  for (std::size_t N = 0; N < T.Sections.size(); ++N) {
    if (!Layout.SectionEntry[0][N]) continue;
    const TListSection &Sec = T.Sections[N];
    std::string Title = Sec.FirstLine + 1 < Sec.EndLine ? T.Line(Sec.FirstLine + 1) : std::string();
    int IntNo = Lists.InterruptKeys[N].IntNo;
    IntSubject[IntNo].Add(Title);
    ++IntCategories[IntNo][Sec.Category];
    CategorySubject[Sec.Category].Add(Title);
    ++Counts[Sec.Category];
  }
  std::map<std::string, std::vector<int>> BySubject;  // by the category's name, any case
  std::map<std::string, char> SubjectLetter;
  for (int I = 0; I < 256; ++I) {
    if (Layout.IntCount[I] == 0) continue;
    char Most = '-';
    int Best = 0;
    for (const auto &C : IntCategories[I])
      if (C.second > Best || (C.second == Best && Most == '-')) {
        Most = C.first;
        Best = C.second;
      }
    std::string Name = CategoryName(Most);
    if (Name.empty()) Name = "category " + std::string(1, Most);
    std::string Sort = Lower(Name);
    BySubject[Sort].push_back(I);
    SubjectLetter[Sort] = Most;
  }

  std::string Out = PageHead("The interrupt list");
  Out += "<h1>The interrupt list</h1>\n" + SearchForm("q");
  Out += "<p class=\"jump\"><a href=\"#subjects\">Interrupts by subject</a> \xC2\xB7 <a href=\"#interrupts\">by "
         "number</a> \xC2\xB7 <a href=\"#companions\">Companion lists</a> \xC2\xB7 <a href=\"#categories\">Categories</a></p>\n";
  Out += "<h2 class=\"part\" id=\"subjects\">Interrupts by subject</h2>\n";
  for (const auto &Subject : BySubject) {
    char Letter = SubjectLetter[Subject.first];
    std::string Name = CategoryName(Letter);
    if (Name.empty()) Name = "category " + std::string(1, Letter);
    Out += "<h3 id=\"subject-" + Hex2(Letter) + "\">" + Html(Name) + "</h3>\n<ul class=\"subjects\">\n";
    for (int I : Subject.second) {
      std::string Words = IntSubject[I].Text();
      Out += "<li><a href=\"int" + Lower(Hex2(I)) + ".html\">INT " + Hex2(I) + "</a>";
      if (!Words.empty()) Out += " " + Html(Words);
      Out += " <span class=\"count\">(" + std::to_string(Layout.IntCount[I]) + ")</span></li>\n";
    }
    Out += "</ul>\n";
  }
  Out += "<h2 class=\"part\" id=\"interrupts\">Interrupts by number</h2>\n<ul class=\"ints\">\n";
  for (int I = 0; I < 256; ++I) {
    if (Layout.IntCount[I] == 0) continue;
    Out += "<li><a href=\"int" + Lower(Hex2(I)) + ".html\">INT " + Hex2(I) + "</a> (" +
           std::to_string(Layout.IntCount[I]) + ")</li>\n";
  }
  Out += "</ul>\n";
  if (Layout.PageByFile.count("notes.html")) Out += "<p><a href=\"notes.html\">About the interrupt list</a></p>\n";
  Out += "<h2 class=\"part\" id=\"companions\">Companion lists</h2>\n<ul>\n";
  bool Any = false;
  for (int C = 0; C < COMPANION_COUNT; ++C) {
    if (!Lists.HasCompanion[C]) continue;
    Any = true;
    const TListText &L = Lists.Companions[C];
    TSubject Subject;
    for (std::size_t N = 0; N < L.Sections.size(); ++N)
      if (Layout.SectionEntry[1 + C][N]) Subject.Add(L.Line(L.Sections[N].FirstLine + 1));
    std::size_t Count = Lists.CompanionIndex[C].size();
    Out += "<li><a href=\"" + std::string(COMPANION_LISTS[C].Page) + "\">" + COMPANION_LISTS[C].Name + "</a> (" +
           COMPANION_LISTS[C].File + ", " + std::to_string(Count) + (Count == 1 ? " entry" : " entries") + ")";
    if (!Subject.Text().empty()) Out += ": " + Html(Subject.Text());
    Out += "</li>\n";
  }
  if (!Any) Out += "<li>None was found beside the interrupt list.</li>\n";
  Out += "</ul>\n<h2 class=\"part\" id=\"categories\">Categories</h2>\n<ul>\n";
  for (const auto &C : Counts) {
    std::string Name = CategoryName(C.first);
    Out += "<li><a href=\"cat-" + Hex2(C.first) + ".html\">" + Html(std::string(1, C.first)) + "</a>";
    if (!Name.empty()) Out += " " + Html(Name);
    Out += " (" + std::to_string(C.second) + ")";
    std::string Words = CategorySubject[C.first].Text();
    if (!Words.empty()) Out += ": " + Html(Words);
    Out += "</li>\n";
  }
  Out += "</ul>\n";
  Out += PAGE_END;
  return Writer.Put("index.html", Out);
}

bool TSiteBuilder::CategoryPages() {
  const TListText &T = Lists.Interrupts;
  // The entries of each category; each page is made and written before
  // the next one is begun.
  std::map<char, std::vector<std::size_t>> Entries;
  for (std::size_t N = 0; N < T.Sections.size(); ++N)
    if (Layout.SectionEntry[0][N]) Entries[T.Sections[N].Category].push_back(N);
  for (const auto &C : Entries) {
    std::string Title = "Category " + Utf8(std::string(1, C.first));
    std::string Out = PageHead(Title) + "<h1>";
    Escape(Title, Out);
    Out += "</h1>\n";
    std::vector<std::string> Items;
    for (std::size_t N : C.second) {
      const TPlace &P = Layout.SectionPlace[0][N];
      Items.push_back("<li><a href=\"" + P.Page + "#" + P.Id + "\">" + Html(Layout.SectionHeading[0][N]) + "</a></li>\n");
    }
    Out += ChunkedList(Items, "entries");
    Out += PAGE_END;
    if (!Writer.Put("cat-" + Hex2(C.first) + ".html", Out)) return false;
  }
  return true;
}

bool TSiteBuilder::SearchPage() {
  // Every entry of every list, in the order of intshow -s: the interrupt
  // list, then the companion lists, each in its order. The items are made
  // twice, the first time for their size alone: the file is held once, in
  // a string of its own size (the lists read whole are held already).
  auto EachItem = [&](const std::function<void(const std::string &)> &Take) {
    std::string Item;
    for (int L = SITE_INTERRUPTS; L < COMPANION_COUNT; L = L == SITE_INTERRUPTS ? 0 : L + 1) {
      if (L != SITE_INTERRUPTS && !Lists.HasCompanion[L]) continue;
      int S = TLayout::Slot(L);
      for (std::size_t N = 0; N < Layout.SectionEntry[S].size(); ++N) {
        if (!Layout.SectionEntry[S][N]) continue;
        const TPlace &P = Layout.SectionPlace[S][N];
        // What is shown, where it leads, and what the search looks in when
        // it is not what is shown.
        Item = "[" + JsonString(Utf8(Expand(Layout.SectionHeading[S][N]))) + "," + JsonString(P.Page + "#" + P.Id);
        if (L == SITE_INTERRUPTS && !Lists.InterruptSearch[N].empty())
          Item += "," + JsonString(Utf8(Lists.InterruptSearch[N]));
        Item += "],\n";
        Take(Item);
      }
    }
  };
  const std::string Head = "var KARVO_SEARCH = [\n", Tail = "];\n";
  std::size_t Size = Head.size() + Tail.size();
  EachItem([&Size](const std::string &Item) { Size += Item.size(); });
  std::string Data;
  Data.reserve(Size);
  Data.append(Head);
  EachItem([&Data](const std::string &Item) { Data.append(Item); });
  Data.append(Tail);
  if (!Writer.Put("search.js", Data)) return false;
  std::string Out = PageHead("Search");
  Out += "<h1>Search the titles</h1>\n" + SearchForm("q") +
         "<noscript><p>The search runs in the browser and needs JavaScript; every other page works "
         "without it.</p></noscript>\n<p id=\"status\"></p>\n<ol id=\"results\"></ol>\n";
  Out += SEARCH_PAGE_SCRIPT;
  Out += PAGE_END;
  return Writer.Put("search.html", Out);
}

bool TSiteBuilder::Run() {
  Layout.Build();
  if (!Writer.Put("style.css", STYLE)) return false;
  for (const TPage &P : Layout.Pages)
    if (!ListPage(P)) return false;
  return CategoryPages() && SearchPage() && IndexPage();
}

}  // namespace

namespace {

// The folders beside the site's folder Root that a build uses: its lock
// file, the folder where the new site is made, and (where folders cannot be
// exchanged in one step) the place of the old one during the switch.
struct TSitePlaces {
  std::string Root, Parent, Lock, New, Old;
  explicit TSitePlaces(const std::string &Full) : Root(Full) {
    std::string Base;
    TreeSplit(Full, Parent, Base);
    std::string Stem = (Parent.back() == '/' || Parent.back() == '\\' ? Parent : Parent + "/") + "." + Base;
    Lock = Stem + ".intshow-lock";
    New = Stem + ".intshow-new";
    Old = Stem + ".intshow-old";
  }
};

// Takes away a folder that a build left beside the site: a new site begun
// (it holds the building mark), or an earlier site that the switch put
// there. The files an earlier site had that were not its own go back into
// the site's folder; the site's own files go. False when something is left
// (a name that the new site took meanwhile): Kept then names the folder.
bool Dispose(const TSitePlaces &P, const std::string &Folder, std::string &Kept) {
  std::vector<std::string> Names;
  if (!TreeList(Folder, Names)) {
    Kept = Folder;
    return false;
  }
  bool Begun = std::find(Names.begin(), Names.end(), SITE_BUILDING) != Names.end();
  std::vector<std::string> Listed = ReadManifest(Folder + "/" + SITE_MANIFEST);
  std::set<std::string> Own(Listed.begin(), Listed.end());
  for (const std::string &N : Names) {
    std::string Path = Folder + "/" + N;
    bool Ours = N == SITE_MANIFEST || N == SITE_BUILDING || Own.count(N) != 0 || (Begun && SiteFileName(N));
    if (Ours && TreeKind(Path) != TREE_FOLDER) {
      TreeRemoveFile(Path);
    } else if (!Ours && TreeKind(P.Root) == TREE_FOLDER && TreeKind(P.Root + "/" + N) == TREE_NONE) {
      TreeRename(Path, P.Root + "/" + N);
    }
  }
  if (TreeRemoveFolder(Folder)) return true;
  Kept = Folder;
  return false;
}

// Finishes or undoes what a build that was stopped left, under the lock.
bool Recover(const TSitePlaces &P, std::string &Why) {
  // A switch in two steps stopped between them: the site's folder is
  // missing. The new site when it was complete, else the old one.
  if (TreeKind(P.Root) == TREE_NONE) {
    std::vector<std::string> Names;
    bool Complete = TreeKind(P.New) == TREE_FOLDER && TreeList(P.New, Names) &&
                    std::find(Names.begin(), Names.end(), SITE_BUILDING) == Names.end();
    if ((Complete || TreeKind(P.Old) == TREE_FOLDER) && !TreeRename(Complete ? P.New : P.Old, P.Root)) {
      Why = "cannot put the site back in " + P.Root;
      return false;
    }
  }
  for (const std::string *F : {&P.New, &P.Old}) {
    TTreeKind K = TreeKind(*F);
    if (K == TREE_NONE) continue;
    std::string Kept;
    if (K != TREE_FOLDER || !Dispose(P, *F, Kept)) {
      Why = *F + " is in the way: it holds files an earlier build of the site kept; move them away";
      return false;
    }
  }
  return true;
}

void WaitingForSite() {
  static const char Text[] = "Waiting for another build of this site to end...";
  ConsoleWriteHostLine(Text, sizeof Text - 1);
}

}  // namespace

bool WriteSitePages(const TSiteLists &Lists, const TSiteResolver &Resolver, const std::string &Folder,
                    std::string &Why) {
  TWriter Writer(Folder);
  TSiteBuilder Builder(Lists, Resolver, Writer);
  bool Built = Builder.Run();
  std::string Manifest;
  for (const std::string &N : Writer.Names) Manifest += N + "\n";
  Built = Built && TreeWriteFile(Folder + "/" + SITE_MANIFEST, Manifest);
  if (!Built) Why = BreakPending() ? "interrupted" : "cannot write the pages in " + Folder;
  return Built;
}

bool WriteSite(const TSiteLists &Lists, const TSiteResolver &Resolver, const std::string &Dir, std::string &Why) {
  std::string Full;
  if (!TreeFullName(Dir, Full) || (TreeKind(Full) != TREE_NONE && TreeKind(Full) != TREE_FOLDER)) {
    Why = "cannot make the folder " + Dir;
    return false;
  }
  TSitePlaces P(Full);
  // One build of a site at a time; the next waits.
  TFileLock Lock = TreeLock(P.Lock, WaitingForSite);
  if (Lock == NO_FILE_LOCK) {
    Why = "cannot take the lock " + P.Lock;
    return false;
  }
  struct TRelease {
    TFileLock L;
    ~TRelease() { FileUnlock(L); }
  } Release{Lock};
  if (!Recover(P, Why)) return false;

  // The new site is made whole in a folder of its own, marked as begun
  // until its last file is stored.
  if (!TreeMakeFolder(P.New) || !TreeWriteFile(P.New + "/" + SITE_BUILDING, std::string())) {
    Why = "cannot make the folder " + P.New;
    std::string Kept;
    if (TreeKind(P.New) == TREE_FOLDER) Dispose(P, P.New, Kept);
    return false;
  }
  if (!WriteSitePages(Lists, Resolver, P.New, Why) || !TreeRemoveFile(P.New + "/" + SITE_BUILDING) ||
      !TreeSyncFolder(P.New)) {
    if (Why.empty()) Why = "cannot write the pages in " + P.New;
    std::string Kept;
    Dispose(P, P.New, Kept);
    return false;
  }

  // The switch: the new site takes the folder's name in one step, where the
  // system exchanges folders; elsewhere in two renames that the next build
  // finishes or undoes when it was stopped between them.
  std::string Earlier;
  if (!TreeSwitch(P.New, P.Root, P.Old, Earlier)) {
    Why = "cannot put the new site in place of " + P.Root;
    std::string Kept;
    Dispose(P, P.New, Kept);
    return false;
  }
  TreeSyncFolder(P.Parent);
  // The earlier site goes; what else its folder held comes back.
  std::string Kept;
  if (!Earlier.empty() && !Dispose(P, Earlier, Kept)) {
    std::string Note = "intshow: the site is in place; " + Kept + " keeps files of the folder whose names the site took";
    ConsoleWriteHostLine(Note.data(), Note.size());
  }
  return true;
}

namespace {

bool SameNameAnyCase(const std::string &A, const char *B) {
  std::size_t N = 0;
  for (; N < A.size() && B[N] != '\0'; ++N) {
    char X = A[N], Y = B[N];
    if (X >= 'a' && X <= 'z') X = static_cast<char>(X - 'a' + 'A');
    if (Y >= 'a' && Y <= 'z') Y = static_cast<char>(Y - 'a' + 'A');
    if (X != Y) return false;
  }
  return N == A.size() && B[N] == '\0';
}

// A list of the folder Dir: the file named File in any case. LIST_MISSING
// when there is none.
TListLoad ReadFromFolder(const std::string &Dir, const std::vector<std::string> &Names, const char *File,
                         TListText &Text, std::string &Host) {
  Host = Dir + "/" + File;
  for (const std::string &N : Names) {
    if (!SameNameAnyCase(N, File)) continue;
    Host = Dir + (Dir.empty() || Dir.back() == '/' || Dir.back() == HOST_SEPARATOR ? "" : "/") + N;
    if (TreeKind(Host) == TREE_FOLDER) return LIST_NOT_PLAIN;
    std::string Bytes;
    if (!TreeReadFile(Host, Bytes, static_cast<std::size_t>(1) << 31)) return LIST_UNREADABLE;
    Text.SetBytes(std::move(Bytes));
    return LIST_READ;
  }
  return LIST_MISSING;
}

// A list below KARVOPATH by its DOS name.
TListLoad ReadFromKarvoPath(const char *File, TListText &Text, std::string &Host) {
  char Name[INTLIST_NAME_SIZE];
  IntListFileName(Name, File);
  if (Name[0] != '\0' && !DosNameToHost(Name, false, Host)) Host = Name;
  return Name[0] == '\0' ? LIST_MISSING : Text.Read(Name);
}

// Companion list C into Lists, read by Read; one that is not there is
// left out.
bool ReadCompanion(TSiteLists &Lists, int C,
                   const std::function<TListLoad(const char *, TListText &, std::string &)> &Read, std::string &Why) {
  TListText Companion;
  std::string Host;
  TListLoad Got = Read(COMPANION_LISTS[C].File, Companion, Host);
  if (Got == LIST_READ) {
    Lists.SetCompanion(C, std::move(Companion));
    Lists.CompanionHost[C] = Host;
  } else if (Got != LIST_MISSING) {
    // A companion list there that cannot be read is said, not left out.
    Why = ListTrouble(Got, "companion list", Host);
    return false;
  }
  return true;
}

}  // namespace

bool LoadSiteLists(TSiteLists &Lists, const std::string &Dir, std::string &Why) {
  std::vector<std::string> Names;
  if (!Dir.empty() && (TreeKind(Dir) != TREE_FOLDER || !TreeList(Dir, Names))) {
    Why = "cannot read the folder " + Dir;
    return false;
  }
  auto Read = [&](const char *File, TListText &Text, std::string &Host) {
    return Dir.empty() ? ReadFromKarvoPath(File, Text, Host) : ReadFromFolder(Dir, Names, File, Text, Host);
  };
  TListText Text;
  TListLoad Got = Read(INTLIST_LIST_FILE, Text, Lists.InterruptHost);
  if (Got == LIST_MISSING && !Dir.empty()) Got = Read("INTERRUP.LST", Text, Lists.InterruptHost);
  if (Got != LIST_READ) {
    Why = ListTrouble(Got, "interrupt list", Lists.InterruptHost);
    return false;
  }
  Lists.SetInterrupts(std::move(Text));
  for (int C = 0; C < COMPANION_COUNT; ++C)
    if (!ReadCompanion(Lists, C, Read, Why)) return false;
  return true;
}

bool LoadCompanionList(TSiteLists &Lists, int C, std::string &Why) {
  return ReadCompanion(Lists, C, ReadFromKarvoPath, Why);
}

bool LoadSiteLists(TSiteLists &Lists, std::string &Why) { return LoadSiteLists(Lists, std::string(), Why); }

bool BuildSite(const std::string &Dir, std::string &Why) {
  static TSiteLists Lists;  // large: kept off the stack
  if (!LoadSiteLists(Lists, Why)) return false;
  std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  return WriteSite(Lists, *Resolver, Dir, Why);
}

struct TSiteMap::TImpl {
  explicit TImpl(const TSiteLists &L) : Layout(L) { Layout.Build(); }
  TLayout Layout;
};

TSiteMap::TSiteMap(const TSiteLists &Lists) : Impl(new TImpl(Lists)) {}
TSiteMap::~TSiteMap() { delete Impl; }

bool TSiteMap::Place(const TSiteTarget &Target, std::string &Page, std::string &Id) const {
  if (Target.List != SITE_INTERRUPTS && (Target.List < 0 || Target.List >= COMPANION_COUNT)) return false;
  int S = TLayout::Slot(Target.List);
  const std::vector<TPlace> &Places = Target.Table ? Impl->Layout.TablePlace[S] : Impl->Layout.SectionPlace[S];
  if (Target.Index >= Places.size()) return false;
  Page = Places[Target.Index].Page;
  Id = Places[Target.Index].Id;
  return true;
}

bool TSiteMap::IsEntry(int List, std::size_t Section) const {
  if (List != SITE_INTERRUPTS && (List < 0 || List >= COMPANION_COUNT)) return false;
  const std::vector<bool> &E = Impl->Layout.SectionEntry[TLayout::Slot(List)];
  return Section < E.size() && E[Section];
}

std::string TSiteMap::Heading(int List, std::size_t Section) const {
  if (List != SITE_INTERRUPTS && (List < 0 || List >= COMPANION_COUNT)) return std::string();
  const std::vector<std::string> &H = Impl->Layout.SectionHeading[TLayout::Slot(List)];
  return Section < H.size() ? H[Section] : std::string();
}

namespace {
bool SiteIsAlnum(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
}  // namespace

bool MayBeginReference(char C) { return C == '#' || C == '@' || C == 'P' || C == 'M' || C == 'C' || C == 'I'; }

// The length of a reference that may begin at Text[At]: a table number, a
// companion key, an INT reference; with its qualifier. 0 when none begins
// there.
std::size_t ReferenceAt(const std::string &Text, std::size_t At) {
  if (At > 0 && (SiteIsAlnum(Text[At - 1]) || Text[At - 1] == '#' || Text[At - 1] == '@')) return 0;
  std::string Rest = Text.substr(At, 80);
  std::size_t Len = 0;
  if (Rest[0] == '#') {
    std::size_t I = 1;
    if (I < Rest.size() && Rest[I] >= 'A' && Rest[I] <= 'Z') ++I;
    std::size_t Digits = I;
    while (I < Rest.size() && Rest[I] >= '0' && Rest[I] <= '9') ++I;
    if (I - Digits < 4 || (I < Rest.size() && SiteIsAlnum(Rest[I]))) return 0;
    return I;
  }
  TCompanionKey Key;
  if (ReadCompanionKey(Rest, Key, Len)) {
    if (Key.List == COMPANION_PORTS && Len < Rest.size() && Rest[Len] == '-') {
      std::size_t I = Len + 1;
      while (I < Rest.size() && (Rest[I] == 'R' || Rest[I] == 'W')) ++I;
      if (I > Len + 1 && (I >= Rest.size() || !SiteIsAlnum(Rest[I]))) Len = I;
    }
  } else if (Rest.compare(0, 4, "INT ") == 0 && Rest.size() >= 6 && IsHex(Rest[4]) && IsHex(Rest[5])) {
    Len = 6;
    while (Len < Rest.size() && (SiteIsAlnum(Rest[Len]) || Rest[Len] == '/' || Rest[Len] == '=')) ++Len;
  } else {
    return 0;
  }
  if (Len < Rest.size() && Rest[Len] == '"') {
    std::size_t Close = Rest.find('"', Len + 1);
    if (Close != std::string::npos) Len = Close + 1;
  }
  return Len;
}

// The category letters and their names, from the list's own CATEGORIES
// note ("A - applications, a - access software (screen readers, etc),").
std::map<char, std::string> CategoryNames(const TListText &T) {
  std::map<char, std::string> Names;
  for (const TListSection &Sec : T.Sections) {
    if (Sec.Preamble || Sec.Category != '!') continue;
    if (T.Line(Sec.FirstLine).find("CATEGOR") == std::string::npos) continue;
    for (std::size_t N = Sec.FirstLine + 1; N < Sec.EndLine; ++N) {
      std::string L = T.Line(N);
      std::vector<std::string> Pieces(1);
      int Depth = 0;
      for (char C : L) {
        if (C == '(') ++Depth;
        if (C == ')') --Depth;
        if (C == ',' && Depth == 0)
          Pieces.emplace_back();
        else
          Pieces.back().push_back(C);
      }
      for (std::string P : Pieces) {
        std::size_t B = P.find_first_not_of(" \t");
        if (B == std::string::npos) continue;
        P = P.substr(B);
        while (!P.empty() && (P.back() == ' ' || P.back() == '.')) P.pop_back();
        // Any character names a category: letters, digits, '*'.
        if (P.size() > 4 && P[0] != ' ' && P[0] != '\t' && P.compare(1, 3, " - ") == 0) Names[P[0]] = P.substr(4);
      }
    }
  }
  return Names;
}

std::vector<TSpan> SeeAlsoSpans(const std::string &Text) {
  std::vector<TSpan> Items;
  if (Text.compare(0, 8, "SeeAlso:") != 0) return Items;
  for (const TSeeAlsoPiece &P : SeeAlsoPieces(Text))
    if (P.Word < P.WordEnd) Items.push_back({P.Word, P.WordEnd - P.Word});
  return Items;
}

std::vector<std::string> SeeAlsoItems(const std::string &Text) {
  std::vector<std::string> Items;
  for (const TSpan &S : SeeAlsoSpans(Text)) Items.push_back(Text.substr(S.Start, S.Length));
  return Items;
}
