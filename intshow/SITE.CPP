#include "SITE.H"

#include <algorithm>
#include <cstdio>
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
  for (std::size_t S = 0; S < Interrupts.Sections.size(); ++S) {
    const TListSection &Sec = Interrupts.Sections[S];
    if (Sec.Preamble) continue;
    std::string Line = Interrupts.Line(Sec.FirstLine).substr(0, LINE_SIZE - 1);
    if (!TakeEntryKey(Line.c_str(), InterruptKeys[S])) continue;
    EntriesOf[InterruptKeys[S].IntNo].push_back(S);
    // The title line's texts as the entry's record keeps them.
    TIntListIDX Fields;
    TakeSeparatorLine(Line.c_str(), Fields);
    std::string Title = Sec.FirstLine + 1 < Sec.EndLine ? Interrupts.Line(Sec.FirstLine + 1).substr(0, LINE_SIZE - 1)
                                                        : std::string();
    TakeTitleLine(Title.c_str(), Fields);
    InterruptTitles[S] = EntryTitleText(Fields);
    InterruptSearch[S] = EntrySearchText(Fields);
  }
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

bool TInterruptResolver::Resolve(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference,
                                 TSiteTarget &Target) const {
  std::string Text = Reference;
  if (Text.compare(0, 4, "INT ") != 0 && Text.compare(0, 4, "int ") != 0) {
    // A relative item takes the interrupt of the entry it stands in.
    if (Where.List != SITE_INTERRUPTS || !Relative(Text) || Where.Section >= Lists.InterruptKeys.size()) return false;
    int IntNo = Lists.InterruptKeys[Where.Section].IntNo;
    if (IntNo < 0) return false;
    char Head[16];
    std::snprintf(Head, sizeof Head, "INT %02X/", IntNo);
    Text = Head + Text;
  }
  TReference Ref;
  if (!ParseReference(Text, Ref) || Ref.Kind != REF_INT || Ref.Key.IntNo < 0 || Ref.Key.IntNo > 255) return false;
  // The entries of the interrupt and how they answer, by the rule of every
  // answer: the link leads where intshow leads.
  const std::vector<std::size_t> &Of = Lists.EntriesOf[Ref.Key.IntNo];
  std::vector<TCandidate> Candidates;
  for (std::size_t I = 0; I < Of.size(); ++I) {
    TMatch M = MatchKey(Ref, Lists.InterruptKeys[Of[I]]);
    if (M == MATCH_NONE) continue;
    bool Holds = !Ref.Qualifier.empty() && TextHolds(Lists.InterruptTitles[Of[I]].c_str(), Ref.Qualifier);
    Candidates.push_back({I, M, Holds});
  }
  std::size_t Lead = LeadOf(ChooseAnswer(Candidates, !Ref.Qualifier.empty(), SHOW_BY_RULE));
  if (Lead >= Of.size()) return false;
  Target = {SITE_INTERRUPTS, false, Of[Lead]};
  return true;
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
bool SiteIsAlnum(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
}  // namespace

bool MayBeginReference(char C) { return C == '#' || C == '@' || C == 'P' || C == 'M' || C == 'C' || C == 'I'; }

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

std::vector<TSpan> SeeAlsoItems(const std::string &Text) {
  std::vector<TSpan> Items;
  if (Text.compare(0, 8, "SeeAlso:") != 0) return Items;
  std::size_t At = 8;
  while (At < Text.size()) {
    std::size_t End = At;
    bool Quoted = false;
    while (End < Text.size() && (Quoted || Text[End] != ',')) {
      if (Text[End] == '"') Quoted = !Quoted;
      ++End;
    }
    std::size_t Lead = At;
    while (Lead < End && (Text[Lead] == ' ' || Text[Lead] == '\t')) ++Lead;
    std::size_t Trail = End;
    while (Trail > Lead && (Text[Trail - 1] == ' ' || Text[Trail - 1] == '\t')) --Trail;
    if (Trail > Lead) Items.push_back({Lead, Trail - Lead});
    At = End + 1;
  }
  return Items;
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

struct TPage {
  std::string File;
  std::string Title;
  int List = SITE_INTERRUPTS;
  std::vector<std::size_t> Sections;  // in list order
};

struct TSearchItem {
  std::string Text;  // UTF-8, as shown
  std::string Href;
  std::string Match;  // UTF-8, what the search looks in when it is not Text
};

std::string Utf8(const std::string &Cp437) {
  std::string Out;
  Cp437ToUtf8(Cp437.data(), Cp437.size(), Out);
  return Out;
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
    return Pages.size() - 1;
  }
  std::map<std::string, std::set<std::string>> Used;  // ids per page
  std::string UniqueId(const std::string &Page, std::string Id) {
    std::set<std::string> &U = Used[Page];
    std::string Try = Id;
    for (int N = 2; U.count(Try) != 0; ++N) Try = Id + "-" + std::to_string(N);
    U.insert(Try);
    return Try;
  }
  void Place(int List);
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
        Id = IdFrom(Sep.substr(SEPARATOR_INTNO, SEPARATOR_END - SEPARATOR_INTNO));
        // The title line without "INT nn": its flag word and title.
        std::string Rest = Title.compare(0, 4, "INT ") == 0 && Title.size() >= 6 ? Title.substr(6) : " - " + Title;
        Heading = Key + Rest;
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
      Page = C.Page;
      PageFor(Page, C.Name, List);
      TCompanionKey Key;
      std::size_t End = 0;
      if (!Sec.Preamble && Sec.Category != '!' && ReadCompanionKey(Title, Key, End) && Key.List == List) {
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

void TLayout::Build() {
  Place(SITE_INTERRUPTS);
  for (int C = 0; C < COMPANION_COUNT; ++C)
    if (Lists.HasCompanion[C]) Place(C);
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
  // Text with the references found in it linked.
  void Scan(const std::string &Page, int List, std::size_t Section, const std::string &Text, std::size_t &Column,
            std::string &Out) const;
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

void TRenderer::Line(const std::string &Page, int List, std::size_t Section, const std::string &Text,
                     std::string &Out) const {
  std::size_t Column = 0;
  auto Link = [&](const std::string &Piece, const std::string &Href) {
    if (Href.empty()) {
      Emit(Piece, Column, Out);
      return;
    }
    Out += "<a href=\"";
    Escape(Href, Out);
    Out += "\">";
    Emit(Piece, Column, Out);
    Out += "</a>";
  };

  if (Text.compare(0, 8, "SeeAlso:") == 0) {
    // Each item linked as written; an item that names nothing as a whole
    // may hold references ("#00878 at INT 1A/AX=B10Ah").
    std::size_t Done = 0;
    for (const TSpan &Item : SeeAlsoItems(Text)) {
      Emit(Text.substr(Done, Item.Start - Done), Column, Out);
      std::string Word = Text.substr(Item.Start, Item.Length);
      std::string Href = HrefFor(Page, List, Section, Word);
      if (Href.empty())
        Scan(Page, List, Section, Word, Column, Out);
      else
        Link(Word, Href);
      Done = Item.Start + Item.Length;
    }
    Emit(Text.substr(Done), Column, Out);
    return;
  }

  Scan(Page, List, Section, Text, Column, Out);
}

void TRenderer::Scan(const std::string &Page, int List, std::size_t Section, const std::string &Text,
                     std::size_t &Column, std::string &Out) const {
  std::size_t Plain = 0, At = 0;
  while (At < Text.size()) {
    char C = Text[At];
    std::size_t Len = 0;
    if (MayBeginReference(C)) Len = ReferenceAt(Text, At);
    std::string Href = Len ? HrefFor(Page, List, Section, Text.substr(At, Len)) : std::string();
    if (Href.empty()) {
      ++At;
      continue;
    }
    Emit(Text.substr(Plain, At - Plain), Column, Out);
    Out += "<a href=\"";
    Escape(Href, Out);
    Out += "\">";
    Emit(Text.substr(At, Len), Column, Out);
    Out += "</a>";
    At += Len;
    Plain = At;
  }
  Emit(Text.substr(Plain), Column, Out);
}

// ---------------------------------------------------------------- pages

const char STYLE[] =
    "body { font-family: sans-serif; margin: 0 auto; max-width: 60em; padding: 0 1em 4em; color: #1a1a1a;\n"
    "       background: #fdfdfb; line-height: 1.4; }\n"
    "nav { padding: .6em 0; border-bottom: 1px solid #ccc; margin-bottom: 1em; }\n"
    "nav a { margin-right: 1em; }\n"
    "h1 { font-size: 1.5em; }\n"
    "h2 { font-size: 1em; font-family: monospace; background: #e8eef4; padding: .3em .5em; margin: 1.6em 0 .3em;\n"
    "     white-space: pre-wrap; }\n"
    "pre { font-family: monospace; tab-size: 8; white-space: pre; overflow-x: auto; margin: 0 0 0 .5em; }\n"
    "a { color: #0645ad; }\n"
    ":target { background: #fff3b0; }\n"
    "h2.part { font-family: sans-serif; font-size: 1.2em; background: none; padding: 0; }\n"
    "ul.ints { list-style: none; padding: 0; display: flex; flex-wrap: wrap; }\n"
    "ul.ints li { width: 7.5em; }\n"
    "form { margin: 1em 0; }\n"
    "input[type=search] { width: 24em; font-size: 1em; }\n";

std::string PageHead(const std::string &Title) {
  std::string Out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  Escape(Title, Out);
  Out +=
      "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n<body>\n"
      "<nav><a href=\"index.html\">Index</a><a href=\"search.html\">Search</a></nav>\n";
  return Out;
}

const char PAGE_END[] = "</body>\n</html>\n";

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
    "  var found = 0, shown = 500;\n"
    "  for (var i = 0; i < KARVO_SEARCH.length; i++) {\n"
    "    var title = KARVO_SEARCH[i][0], text = lower(KARVO_SEARCH[i][2] || title), all = true;\n"
    "    for (var w = 0; w < words.length && all; w++) all = begins(text, words[w]);\n"
    "    if (!all) continue;\n"
    "    found++;\n"
    "    if (found > shown) continue;\n"
    "    var item = document.createElement('li'), link = document.createElement('a');\n"
    "    link.href = KARVO_SEARCH[i][1];\n"
    "    link.textContent = title;\n"
    "    item.appendChild(link);\n"
    "    list.appendChild(item);\n"
    "  }\n"
    "  status.textContent = found === 0 ? 'No title holds all of these words.' :\n"
    "    found + (found === 1 ? ' entry' : ' entries') + (found > shown ? ', the first ' + shown + ' shown' : '');\n"
    "})();\n"
    "</script>\n";

}  // namespace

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
        if (P.size() > 4 && IsAlnum(P[0]) && P.compare(1, 3, " - ") == 0) Names[P[0]] = P.substr(4);
      }
    }
  }
  return Names;
}

namespace {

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
  std::vector<TSearchItem> Search;
  bool ListPage(const TPage &P);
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
  // Where each table starts, by line.
  std::map<std::size_t, std::vector<std::size_t>> TablesAt;
  for (std::size_t N = 0; N < T.Tables.size(); ++N) TablesAt[T.Tables[N].FirstLine].push_back(N);
  for (std::size_t Sec : P.Sections) {
    const TListSection &Section = T.Sections[Sec];
    const TPlace &Place = Layout.SectionPlace[S][Sec];
    bool Entry = Layout.SectionEntry[S][Sec];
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
  Out += PAGE_END;
  return Writer.Put(P.File, Out);
}

bool TSiteBuilder::IndexPage() {
  std::string Out = PageHead("The interrupt list");
  Out += "<h1>The interrupt list</h1>\n" + SearchForm("q");
  Out += "<h2 class=\"part\" id=\"interrupts\">Interrupts</h2>\n<ul class=\"ints\">\n";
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
    std::size_t Count = Lists.CompanionIndex[C].size();
    Out += "<li><a href=\"" + std::string(COMPANION_LISTS[C].Page) + "\">" + COMPANION_LISTS[C].Name + "</a> (" +
           COMPANION_LISTS[C].File + ", " + std::to_string(Count) + (Count == 1 ? " entry" : " entries") + ")</li>\n";
  }
  if (!Any) Out += "<li>None was found beside the interrupt list.</li>\n";
  Out += "</ul>\n<h2 class=\"part\" id=\"categories\">Categories</h2>\n<ul>\n";
  std::map<char, std::string> Names = CategoryNames(Lists.Interrupts);
  std::map<char, int> Counts;
  const TListText &T = Lists.Interrupts;
  for (std::size_t N = 0; N < T.Sections.size(); ++N)
    if (Layout.SectionEntry[0][N]) ++Counts[T.Sections[N].Category];
  for (const auto &C : Counts) {
    std::string Name = C.first == '-' ? "not classified" : Names.count(C.first) ? Names[C.first] : "";
    Out += "<li><a href=\"cat-" + Hex2(C.first) + ".html\">" + Html(std::string(1, C.first)) + "</a>";
    if (!Name.empty()) Out += " " + Html(Name);
    Out += " (" + std::to_string(C.second) + ")</li>\n";
  }
  Out += "</ul>\n";
  Out += PAGE_END;
  return Writer.Put("index.html", Out);
}

bool TSiteBuilder::CategoryPages() {
  const TListText &T = Lists.Interrupts;
  std::map<char, std::string> Bodies;
  for (std::size_t N = 0; N < T.Sections.size(); ++N) {
    if (!Layout.SectionEntry[0][N]) continue;
    const TPlace &P = Layout.SectionPlace[0][N];
    std::string &B = Bodies[T.Sections[N].Category];
    B += "<li><a href=\"" + P.Page + "#" + P.Id + "\">" + Html(Layout.SectionHeading[0][N]) + "</a></li>\n";
  }
  for (const auto &C : Bodies) {
    std::string Title = "Category " + Utf8(std::string(1, C.first));
    std::string Out = PageHead(Title) + "<h1>";
    Escape(Title, Out);
    Out += "</h1>\n<ul>\n" + C.second + "</ul>\n" + PAGE_END;
    if (!Writer.Put("cat-" + Hex2(C.first) + ".html", Out)) return false;
  }
  return true;
}

bool TSiteBuilder::SearchPage() {
  // Every entry of every list, in the order of intshow -s: the interrupt
  // list, then the companion lists, each in its order.
  for (int L = SITE_INTERRUPTS; L < COMPANION_COUNT; L = L == SITE_INTERRUPTS ? 0 : L + 1) {
    if (L != SITE_INTERRUPTS && !Lists.HasCompanion[L]) continue;
    int S = TLayout::Slot(L);
    for (std::size_t N = 0; N < Layout.SectionEntry[S].size(); ++N) {
      if (!Layout.SectionEntry[S][N]) continue;
      const TPlace &P = Layout.SectionPlace[S][N];
      TSearchItem Item{Utf8(Expand(Layout.SectionHeading[S][N])), P.Page + "#" + P.Id, std::string()};
      if (L == SITE_INTERRUPTS) Item.Match = Utf8(Lists.InterruptSearch[N]);
      Search.push_back(Item);
    }
  }
  std::string Data = "var KARVO_SEARCH = [\n";
  for (const TSearchItem &I : Search)
    Data += "[" + JsonString(I.Text) + "," + JsonString(I.Href) + (I.Match.empty() ? "" : "," + JsonString(I.Match)) +
            "],\n";
  Data += "];\n";
  if (!Writer.Put("search.js", Data)) return false;
  std::string Out = PageHead("Search");
  Out += "<h1>Search the titles</h1>\n" + SearchForm("q") +
         "<noscript><p>The search runs in the browser and needs JavaScript; every other page works "
         "without it.</p></noscript>\n<p id=\"status\"></p>\n<ol id=\"results\"></ol>\n"
         "<script src=\"search.js\"></script>\n";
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
  TWriter Writer(P.New);
  TSiteBuilder Builder(Lists, Resolver, Writer);
  std::string Manifest;
  bool Built = Builder.Run();
  for (const std::string &N : Writer.Names) Manifest += N + "\n";
  Built = Built && TreeWriteFile(P.New + "/" + SITE_MANIFEST, Manifest) &&
          TreeRemoveFile(P.New + "/" + SITE_BUILDING) && TreeSyncFolder(P.New);
  if (!Built) {
    Why = BreakPending() ? "interrupted" : "cannot write the pages in " + P.New;
    std::string Kept;
    Dispose(P, P.New, Kept);
    return false;
  }

  // The switch: the new site takes the folder's name in one step, where the
  // system exchanges folders; elsewhere in two renames that the next build
  // finishes or undoes when it was stopped between them.
  bool Switched;
  std::string Earlier;
  if (TreeKind(P.Root) == TREE_NONE) {
    Switched = TreeRename(P.New, P.Root);
  } else if (TREE_EXCHANGE_SUPPORTED) {
    Switched = TreeExchange(P.New, P.Root);
    Earlier = P.New;
  } else {
    Switched = TreeRename(P.Root, P.Old);
    if (Switched && !TreeRename(P.New, P.Root)) {
      TreeRename(P.Old, P.Root);
      Switched = false;
    }
    Earlier = P.Old;
  }
  if (!Switched) {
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
  for (int C = 0; C < COMPANION_COUNT; ++C) {
    TListText Companion;
    std::string Host;
    Got = Read(COMPANION_LISTS[C].File, Companion, Host);
    if (Got == LIST_READ) {
      Lists.SetCompanion(C, std::move(Companion));
      Lists.CompanionHost[C] = Host;
    } else if (Got != LIST_MISSING) {
      // A companion list there that cannot be read is said, not left out.
      Why = ListTrouble(Got, "companion list", Host);
      return false;
    }
  }
  return true;
}

bool BuildSite(const std::string &Dir, std::string &Why) {
  static TSiteLists Lists;  // large: kept off the stack
  if (!LoadSiteLists(Lists, std::string(), Why)) return false;
  std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  return WriteSite(Lists, *Resolver, Dir, Why);
}
