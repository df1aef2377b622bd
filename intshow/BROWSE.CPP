#include "BROWSE.H"

#include <cstdio>
#include <cstring>

#include "TOOLBOX/INTLIST/COMPANIONLOOKUP.H"

// ---------------------------------------------------------------- the browser

bool TBrowser::Start(const std::string &Reference, std::string &Why) {
  TBrowsePage Page;
  if (!(Reference.empty() ? Source.Index(Page, Why) : Source.Open(Reference, Page, Why))) return false;
  Now = TVisit{std::move(Page), 0, -1};
  History.clear();
  return true;
}

bool TBrowser::StartSearch(const std::string &Words, std::string &Why) {
  TBrowsePage Page;
  if (!Source.Search(Words, Page, Why)) return false;
  Now = TVisit{std::move(Page), 0, -1};
  History.clear();
  return true;
}

std::size_t TBrowser::MaxTop() const {
  std::size_t N = Now.Page.Lines.size();
  return N > Shown ? N - Shown : 0;
}

void TBrowser::SetHeight(std::size_t Lines) {
  Shown = Lines > 0 ? Lines : 1;
  if (Now.Top > MaxTop()) Now.Top = MaxTop();
}

void TBrowser::ScrollBy(long Lines) {
  long Top = static_cast<long>(Now.Top) + Lines;
  if (Top < 0) Top = 0;
  Now.Top = static_cast<std::size_t>(Top) > MaxTop() ? MaxTop() : static_cast<std::size_t>(Top);
}

void TBrowser::Home() { Now.Top = 0; }

void TBrowser::End() { Now.Top = MaxTop(); }

// Scrolls as little as shows Line.
void TBrowser::Show(std::size_t Line) {
  if (Line < Now.Top)
    Now.Top = Line;
  else if (Line >= Now.Top + Shown)
    Now.Top = Line + 1 - Shown;
  if (Now.Top > MaxTop()) Now.Top = MaxTop();
}

bool TBrowser::NextLink() {
  const std::vector<TBrowseLink> &Links = Now.Page.Links;
  std::size_t N = 0;
  if (Now.Current >= 0 && Visible(Links[static_cast<std::size_t>(Now.Current)].Line))
    N = static_cast<std::size_t>(Now.Current) + 1;
  else
    while (N < Links.size() && Links[N].Line < Now.Top) ++N;
  if (N >= Links.size()) {
    Message = "no link further on";
    return false;
  }
  Now.Current = static_cast<long>(N);
  Show(Links[N].Line);
  return true;
}

bool TBrowser::PreviousLink() {
  const std::vector<TBrowseLink> &Links = Now.Page.Links;
  long N = -1;
  if (Now.Current >= 0 && Visible(Links[static_cast<std::size_t>(Now.Current)].Line)) {
    N = Now.Current - 1;
  } else {
    for (std::size_t I = 0; I < Links.size() && Links[I].Line < Now.Top + Shown; ++I) N = static_cast<long>(I);
  }
  if (N < 0) {
    Message = "no link before";
    return false;
  }
  Now.Current = N;
  Show(Links[static_cast<std::size_t>(N)].Line);
  return true;
}

bool TBrowser::Enter(TBrowsePage Page) {
  History.push_back(std::move(Now));
  Now = TVisit{std::move(Page), 0, -1};
  Found = TMatch();
  return true;
}

bool TBrowser::Follow() {
  if (Now.Current < 0) {
    Message = "no link chosen (Tab chooses one)";
    return false;
  }
  return Go(Now.Page.Links[static_cast<std::size_t>(Now.Current)].Target);
}

bool TBrowser::FollowAt(std::size_t Row, std::size_t Column) {
  std::size_t Line = Now.Top + Row;
  const std::vector<TBrowseLink> &Links = Now.Page.Links;
  for (std::size_t N = 0; N < Links.size(); ++N)
    if (Links[N].Line == Line && Column >= Links[N].Start && Column < Links[N].Start + Links[N].Length) {
      Now.Current = static_cast<long>(N);
      return Follow();
    }
  return false;
}

bool TBrowser::Back() {
  if (History.empty()) {
    Message = "this is the first page";
    return false;
  }
  Now = std::move(History.back());
  History.pop_back();
  Found = TMatch();
  SetHeight(Shown);
  return true;
}

bool TBrowser::Go(const std::string &Reference) {
  TBrowsePage Page;
  std::string Why;
  if (!Source.Open(Reference, Page, Why)) {
    Message = Why;
    return false;
  }
  return Enter(std::move(Page));
}

bool TBrowser::Search(const std::string &Words) {
  TBrowsePage Page;
  std::string Why;
  if (!Source.Search(Words, Page, Why)) {
    Message = Why;
    return false;
  }
  return Enter(std::move(Page));
}

namespace {

char Upper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

// Where Word stands in Line at or after From, any case; npos when not.
std::size_t FindIn(const std::string &Line, const std::string &Word, std::size_t From) {
  for (std::size_t At = From; At + Word.size() <= Line.size(); ++At) {
    std::size_t I = 0;
    while (I < Word.size() && Upper(Line[At + I]) == Upper(Word[I])) ++I;
    if (I == Word.size()) return At;
  }
  return std::string::npos;
}

// Where Word stands last in Line before Before; npos when not.
std::size_t FindLastIn(const std::string &Line, const std::string &Word, std::size_t Before) {
  std::size_t Last = std::string::npos;
  for (std::size_t At = FindIn(Line, Word, 0); At != std::string::npos && At < Before; At = FindIn(Line, Word, At + 1))
    Last = At;
  return Last;
}

}  // namespace

bool TBrowser::FindFrom(std::size_t Line, std::size_t Column, bool Forward) {
  const std::vector<std::string> &Lines = Now.Page.Lines;
  if (Forward) {
    for (std::size_t L = Line; L < Lines.size(); ++L, Column = 0) {
      std::size_t At = FindIn(Lines[L], Word, Column);
      if (At != std::string::npos) {
        Found = {L, At, Word.size()};
        Show(L);
        return true;
      }
    }
  } else {
    for (std::size_t L = Line + 1; L-- > 0; Column = std::string::npos) {
      if (L >= Lines.size()) continue;
      std::size_t At = FindLastIn(Lines[L], Word, Column);
      if (At != std::string::npos) {
        Found = {L, At, Word.size()};
        Show(L);
        return true;
      }
    }
  }
  Message = "not found: " + Word;
  return false;
}

bool TBrowser::Find(const std::string &W) {
  Word = W;
  Found = TMatch();
  if (Word.empty()) {
    Message = "nothing to find";
    return false;
  }
  return FindFrom(Now.Top, 0, true);
}

bool TBrowser::FindNext(bool Forward) {
  if (Word.empty()) {
    Message = "no word to find (?WORD finds one)";
    return false;
  }
  // Nothing found yet on this page: from the top of the screen, or back
  // from its bottom.
  if (Found.Length == 0)
    return Forward ? FindFrom(Now.Top, 0, true) : FindFrom(Now.Top + Shown - 1, std::string::npos, false);
  return Forward ? FindFrom(Found.Line, Found.Start + 1, true) : FindFrom(Found.Line, Found.Start, false);
}

// ---------------------------------------------------------------- pages of the lists

namespace {

bool StartsWith(const std::string &S, const char *P) { return S.compare(0, std::strlen(P), P) == 0; }

bool Hex(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

// The line with its tabs expanded, and the column of each of its characters
// (and of its end).
std::string ExpandTabs(const std::string &Line, std::vector<std::size_t> &ColumnOf) {
  std::string Out;
  ColumnOf.clear();
  for (char C : Line) {
    ColumnOf.push_back(Out.size());
    if (C == '\t')
      do Out.push_back(' ');
      while (Out.size() % 8 != 0);
    else
      Out.push_back(C);
  }
  ColumnOf.push_back(Out.size());
  return Out;
}

// A summary row or an entry's title line: it begins with the key of an
// entry ("INT 21", "CMOS 10h") and has the " - " of its fields.
bool RowLike(const std::string &Line) {
  if (Line.empty() || !MayBeginReference(Line[0])) return false;
  return ReferenceAt(Line, 0) != 0 && Line.find(" - ") != std::string::npos;
}

// A row of the interrupt list: "INT 2F - AX=168F ; DH=  00  - Windows95 -
// ...". Its reference (INT 2F/AX=168Fh/DH=00h) and the length of its key.
bool InterruptRow(const std::string &Row, std::string &Reference, std::size_t &KeyEnd) {
  if (!StartsWith(Row, "INT ") || Row.size() < 9 || !Hex(Row[4]) || !Hex(Row[5]) || Row.compare(6, 3, " - ") != 0)
    return false;
  std::size_t End = Row.find(" - ", 9);
  if (End == std::string::npos) return false;
  Reference = Row.substr(0, 6);
  std::string Field = Row.substr(9, End - 9);
  std::size_t From = 0;
  while (From <= Field.size()) {
    std::size_t Semi = Field.find(';', From);
    if (Semi == std::string::npos) Semi = Field.size();
    std::string Register;
    for (std::size_t I = From; I < Semi; ++I)
      if (Field[I] != ' ') Register.push_back(Field[I]);
    if (!Register.empty()) {
      std::size_t Eq = Register.find('=');
      if (Eq == std::string::npos || Eq + 1 >= Register.size()) return false;
      Reference += "/" + Register + "h";
    }
    From = Semi + 1;
  }
  // The link is the interrupt and its registers ("INT 21 - AH=  00"), the
  // interrupt alone when the row names none.
  KeyEnd = End;
  while (KeyEnd > 9 && Row[KeyEnd - 1] == ' ') --KeyEnd;
  if (KeyEnd == 9) KeyEnd = 6;
  return true;
}

// A reference as it stands at Where, made whole: a relative item of the
// interrupt list takes the interrupt of its entry ("AH=4Ch" in an entry of
// INT 21 is INT 21/AH=4Ch), a key of a companion list without its word
// takes the list's word.
std::string Absolute(const TSiteLists &Lists, const TSiteContext &Where, const std::string &Reference) {
  if (Reference.empty() || Reference[0] == '#' || StartsWith(Reference, "INT ") || StartsWith(Reference, "int ") ||
      IsCompanionQuery(Reference))
    return Reference;
  if (Where.List >= 0) return std::string(COMPANION_LISTS[Where.List].Word) + " " + Reference;
  if (Where.Section < Lists.InterruptKeys.size() && Lists.InterruptKeys[Where.Section].IntNo >= 0) {
    char Head[16];
    std::snprintf(Head, sizeof Head, "INT %02X/", Lists.InterruptKeys[Where.Section].IntNo);
    return Head + Reference;
  }
  return Reference;
}

// Where the text after a heading stands: its list, and for the interrupt
// list an entry of its interrupt (what a relative item is read against).
TSiteContext ContextOf(const TSiteLists &Lists, const std::string &Heading) {
  TSiteContext Where;
  Where.Section = Lists.InterruptKeys.size();
  if (StartsWith(Heading, "INT ") && Heading.size() >= 6 && Hex(Heading[4]) && Hex(Heading[5])) {
    int IntNo = static_cast<int>(std::stoul(Heading.substr(4, 2), nullptr, 16));
    if (!Lists.EntriesOf[IntNo].empty()) Where.Section = Lists.EntriesOf[IntNo].front();
    return Where;
  }
  TCompanionKey Key;
  std::size_t Len = 0;
  if (ReadCompanionKey(Heading, Key, Len)) {
    Where.List = Key.List;
    Where.Section = 0;
  }
  return Where;
}

}  // namespace

void LinkAnswer(const TSiteLists &Lists, const TSiteResolver &Resolver, const std::vector<std::string> &Lines,
                TSiteContext Where, TBrowsePage &Page) {
  std::vector<std::size_t> ColumnOf;
  auto Names = [&](const TSiteContext &At, const std::string &Reference) {
    TSiteTarget Target;
    return Resolver.Resolve(Lists, At, Reference, Target);
  };
  auto AddLink = [&](std::size_t Start, std::size_t Length, std::string Target) {
    TBrowseLink L;
    L.Line = Page.Lines.size() - 1;
    L.Start = ColumnOf[Start];
    L.Length = ColumnOf[Start + Length] - L.Start;
    L.Target = std::move(Target);
    Page.Links.push_back(std::move(L));
  };
  for (std::size_t N = 0; N < Lines.size(); ++N) {
    const std::string &Line = Lines[N];
    Page.Lines.push_back(ExpandTabs(Line, ColumnOf));
    if (RowLike(Line) && N + 2 < Lines.size() && RowLike(Lines[N + 1]) && !Lines[N + 2].empty() &&
        !RowLike(Lines[N + 2])) {
      // An entry in full: its row and title line are its heading, as in
      // the site; its text is read where the entry stands.
      Where = ContextOf(Lists, Line);
      Page.Lines.push_back(ExpandTabs(Lines[N + 1], ColumnOf));
      ++N;
      continue;
    }
    if (RowLike(Line)) {
      // A row alone leads to its entry.
      std::string Reference;
      std::size_t KeyEnd = 0;
      TSiteContext At = ContextOf(Lists, Line);
      if (InterruptRow(Line, Reference, KeyEnd)) {
        if (Names(At, Reference)) AddLink(0, KeyEnd, Reference);
      } else {
        std::size_t Len = ReferenceAt(Line, 0);
        if (Names(At, Line.substr(0, Len))) AddLink(0, Len, Absolute(Lists, At, Line.substr(0, Len)));
      }
      continue;
    }
    for (const TSpan &S : LinkedSpans(Line, [&](const std::string &R) { return Names(Where, R); }))
      AddLink(S.Start, S.Length, Absolute(Lists, Where, Line.substr(S.Start, S.Length)));
  }
}

namespace {

std::string Trim(const std::string &S) {
  std::size_t B = S.find_first_not_of(" \t"), E = S.find_last_not_of(" \t");
  return B == std::string::npos ? std::string() : S.substr(B, E - B + 1);
}

}  // namespace

// The lines of Q's answer; false with Why.
bool TListPages::Answer(const TQuery &Q, std::vector<std::string> &Lines, std::string &Why) {
  TLookupStatus S = AnswerQuery(Q, ListName.c_str(), IndexName.c_str(),
                                [&Lines](const std::string &L) { Lines.push_back(L); }, Why);
  FoundNothing = S == LOOKUP_NOTHING;
  return S == LOOKUP_FOUND;
}

bool TListPages::Open(const std::string &Reference, TBrowsePage &Page, std::string &Why) {
  std::string Text = Trim(Reference);
  TQuery Q;
  TSiteContext Where;
  Where.Section = Lists.InterruptKeys.size();
  if (IsCompanionQuery(Text)) {
    Q.Companion = Text;
  } else if (ParseReference(Text, Q.Ref)) {
    Q.HaveRef = true;
    if (Q.Ref.Kind == REF_TABLE) {
      // A table's text is read where its entry stands.
      char Number[16];
      std::snprintf(Number, sizeof Number, "%05ld", Q.Ref.Table);
      std::size_t T = Lists.Interrupts.FindTable(Number);
      if (T != std::string::npos) Where.Section = Lists.Interrupts.Tables[T].Section;
    }
  } else {
    Why = "not a reference: " + CutForMessage(Text);
    return false;
  }
  std::vector<std::string> Lines;
  if (!Answer(Q, Lines, Why)) return false;
  Page = TBrowsePage();
  Page.Title = Text;
  LinkAnswer(Lists, Resolver, Lines, Where, Page);
  return true;
}

bool TListPages::Search(const std::string &Words, TBrowsePage &Page, std::string &Why) {
  TQuery Q;
  Q.Search = Trim(Words);
  Q.Filter.SetSearch(Q.Search);
  if (Q.Filter.Words.empty()) {
    Why = "the search text is empty";
    return false;
  }
  std::vector<std::string> Lines;
  if (!Answer(Q, Lines, Why)) return false;
  Page = TBrowsePage();
  Page.Title = "/" + Q.Search;
  TSiteContext Where;
  Where.Section = Lists.InterruptKeys.size();
  LinkAnswer(Lists, Resolver, Lines, Where, Page);
  return true;
}

bool TListPages::Index(TBrowsePage &Page, std::string &Why) {
  (void)Why;
  std::vector<std::string> Lines;
  Lines.push_back("Interrupts of the interrupt list");
  std::string Row;
  int InRow = 0;
  for (int IntNo = 0; IntNo < 256; ++IntNo) {
    if (Lists.EntriesOf[IntNo].empty()) continue;
    char Name[16];
    std::snprintf(Name, sizeof Name, "INT %02X", IntNo);
    Row += (InRow == 0 ? "  " : "   ") + std::string(Name);
    if (++InRow == 8) {
      Lines.push_back(Row);
      Row.clear();
      InRow = 0;
    }
  }
  if (!Row.empty()) Lines.push_back(Row);
  for (int N = 0; N < COMPANION_COUNT; ++N) {
    if (!Lists.HasCompanion[N]) continue;
    Lines.push_back("");
    Lines.push_back(std::string("Entries of ") + COMPANION_LISTS[N].File);
    for (const TCompanionEntry &E : Lists.CompanionIndex[N]) Lines.push_back(E.Title);
  }
  Page = TBrowsePage();
  Page.Title = "index";
  TSiteContext Where;
  Where.Section = Lists.InterruptKeys.size();
  LinkAnswer(Lists, Resolver, Lines, Where, Page);
  return true;
}
