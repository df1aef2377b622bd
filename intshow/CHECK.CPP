#include "CHECK.H"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "TOOLBOX/INTLIST/CHARS.H"
#include "TOOLBOX/INTLIST/INTLIST.H"

const TCheckKind CHECK_KINDS[] = {
    {"unresolved-reference", true, "a reference (SeeAlso item, reference in the text) that names nothing"},
    {"seealso-quote", true, "a SeeAlso item with an unbalanced double quote"},
    {"seealso-hash", true, "a SeeAlso item that is a table number without its '#'"},
    {"separator", true, "a separator line the reader cannot take (dashes, key)"},
    {"category", true, "a category letter that the CATEGORIES note does not name"},
    {"title-mismatch", true, "a title line that does not match its separator line"},
    {"table-duplicate", true, "a table number labelled twice"},
    {"table-labels", true, "two table labels on one line"},
    {"line-end", true, "a CR without its line feed, a byte 26 before the end"},
    {"table-unreferenced", false, "a table that no reference names (a note)"},
};
const std::size_t CHECK_KIND_COUNT = sizeof CHECK_KINDS / sizeof CHECK_KINDS[0];

bool ChooseCheckKinds(const std::string &Spec, std::set<std::string> &Kinds, std::string &Why) {
  std::vector<std::string> Names;
  std::size_t At = 0;
  while (At <= Spec.size() && !Spec.empty()) {
    std::size_t Comma = Spec.find(',', At);
    if (Comma == std::string::npos) Comma = Spec.size();
    Names.push_back(Spec.substr(At, Comma - At));
    At = Comma + 1;
  }
  auto Known = [](const std::string &Name) {
    if (Name == "all") return true;
    for (std::size_t K = 0; K < CHECK_KIND_COUNT; ++K)
      if (Name == CHECK_KINDS[K].Name) return true;
    return false;
  };
  auto Add = [&Kinds](const std::string &Name, bool On) {
    for (std::size_t K = 0; K < CHECK_KIND_COUNT; ++K)
      if (Name == "all" || Name == CHECK_KINDS[K].Name) {
        if (On)
          Kinds.insert(CHECK_KINDS[K].Name);
        else
          Kinds.erase(CHECK_KINDS[K].Name);
      }
  };
  // Names given alone choose; names given with '-' only leave out.
  bool Alone = false;
  for (const std::string &N : Names) {
    std::string Name = !N.empty() && N[0] == '-' ? N.substr(1) : N;
    if (!Known(Name)) {
      Why = "no such check: " + (N.empty() ? std::string("(empty)") : N);
      return false;
    }
    Alone = Alone || N[0] != '-';
  }
  Kinds.clear();
  if (!Alone)
    for (std::size_t K = 0; K < CHECK_KIND_COUNT; ++K)
      if (CHECK_KINDS[K].Default) Kinds.insert(CHECK_KINDS[K].Name);
  for (const std::string &N : Names) Add(N[0] == '-' ? N.substr(1) : N, N[0] != '-');
  return true;
}

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsUpper(char C) { return C >= 'A' && C <= 'Z'; }

int Order(int List) { return List == SITE_INTERRUPTS ? 0 : 1 + List; }

class TChecker {
 public:
  TChecker(const TSiteLists &L, const TSiteResolver &R, const std::set<std::string> &K)
      : Lists(L), Resolver(R), Kinds(K) {}

  void Run() {
    RunList(SITE_INTERRUPTS);
    for (int C = 0; C < COMPANION_COUNT; ++C)
      if (Lists.HasCompanion[C]) RunList(C);
    if (On("table-unreferenced")) Unreferenced();
    std::sort(Found.begin(), Found.end(), [](const TFinding &A, const TFinding &B) {
      return std::make_tuple(Order(A.List), A.Line, A.Column, A.Kind, A.Text) <
             std::make_tuple(Order(B.List), B.Line, B.Column, B.Kind, B.Text);
    });
  }

  std::vector<TFinding> Found;

 private:
  const TSiteLists &Lists;
  const TSiteResolver &Resolver;
  const std::set<std::string> &Kinds;
  // The tables that a reference names, per list (0: interrupts, 1 + N).
  std::set<std::size_t> Named[1 + COMPANION_COUNT];

  bool On(const char *Kind) const { return Kinds.count(Kind) != 0; }

  void Add(int List, std::size_t Line, std::size_t Column, const char *Kind, const std::string &Text) {
    if (!On(Kind)) return;
    TFinding F;
    F.List = List;
    F.Line = Line + 1;
    F.Column = Column + 1;
    F.Kind = Kind;
    F.Text = Text;
    F.Note = std::string(Kind) == "table-unreferenced";
    Found.push_back(F);
  }

  bool Resolve(int List, std::size_t Section, const std::string &Ref) {
    TSiteTarget Target;
    if (!Resolver.Resolve(Lists, TSiteContext{List, Section}, Ref, Target)) return false;
    if (Target.Table) Named[Order(Target.List)].insert(Target.Index);
    return true;
  }

  // A text one edit away from Ref that names something, empty when none
  // does: a hex digit changed; in a table number also a digit left out or
  // put in (never fewer than four digits) or a companion list's table
  // letter put after the '#'.
  std::string Suggest(int List, std::size_t Section, const std::string &Ref) {
    if (Ref.size() > 40) return std::string();
    static const char Pool[] = "0123456789ABCDEF";
    TSiteTarget Target;
    auto Names = [&](const std::string &Try) {
      return Resolver.Resolve(Lists, TSiteContext{List, Section}, Try, Target);
    };
    bool Table = Ref[0] == '#';
    auto Digits = [](const std::string &S) { return std::count_if(S.begin(), S.end(), IsDigit); };
    if (Table && Ref.size() > 1 && IsDigit(Ref[1]))
      for (int C = 0; C < COMPANION_COUNT; ++C) {
        std::string Try = "#" + std::string(1, COMPANION_LISTS[C].TableLetter) + Ref.substr(1);
        if (Names(Try)) return Try;
      }
    if (Table)
      for (std::size_t I = 1; I < Ref.size(); ++I) {
        std::string Try = Ref.substr(0, I) + Ref.substr(I + 1);
        if (IsDigit(Ref[I]) && Digits(Try) >= 4 && Names(Try)) return Try;
      }
    for (std::size_t I = 1; I < Ref.size(); ++I) {
      if (!IsHex(Ref[I]) || (Table && !IsDigit(Ref[I]))) continue;
      for (const char *P = Pool; *P; ++P) {
        if (*P == Ref[I] || (Table && !IsDigit(*P))) continue;
        std::string Try = Ref;
        Try[I] = *P;
        if (Names(Try)) return Try;
      }
    }
    if (Table) {
      for (std::size_t I = 1; I <= Ref.size(); ++I)
        for (const char *P = Pool; *P && IsDigit(*P); ++P) {
          std::string Try = Ref.substr(0, I) + *P + Ref.substr(I);
          if ((I == Ref.size() || IsDigit(Ref[I]) || IsDigit(Ref[I - 1])) && Names(Try)) return Try;
        }
    }
    return std::string();
  }

  void Unresolved(int List, std::size_t Section, std::size_t Line, std::size_t Column, const std::string &Ref) {
    if (!On("unresolved-reference")) return;
    std::string Text = "reference '" + Ref + "' names no " + (Ref[0] == '#' ? "table" : "entry");
    std::string Better = Suggest(List, Section, Ref);
    if (!Better.empty()) Text += "; did you mean '" + Better + "'?";
    Add(List, Line, Column, "unresolved-reference", Text);
  }

  // "(see #01234)": true when the place At of Text stands in parentheses
  // that open with "see".
  static bool InSee(const std::string &Text, std::size_t At) {
    std::size_t Open = Text.rfind('(', At);
    if (Open == std::string::npos || Text.find(')', Open) < At) return false;
    std::size_t W = Open + 1;
    while (W < At && Text[W] == ' ') ++W;
    return Text.size() >= W + 3 && (Text[W] == 's' || Text[W] == 'S') && Text[W + 1] == 'e' && Text[W + 2] == 'e';
  }

  void SeeAlsoItem(int List, std::size_t Section, std::size_t Line, const std::string &Text, const TSpan &Span) {
    std::string Item = Text.substr(Span.Start, Span.Length);
    bool Whole = Resolve(List, Section, Item);
    // An item that names nothing as a whole may hold references that do
    // ("#00878 at INT 1A/AX=B10Ah"), as the site links them.
    bool Some = false;
    if (!Whole)
      for (std::size_t At = 0; At < Item.size(); ++At) {
        std::size_t Len = MayBeginReference(Item[At]) ? ReferenceAt(Item, At) : 0;
        if (Len != 0 && Resolve(List, Section, Item.substr(At, Len))) Some = true;
      }
    // A quote left open is a fault even where the reader copes with it: it
    // swallows the items after it up to the end of the line.
    std::size_t Quotes = static_cast<std::size_t>(std::count(Item.begin(), Item.end(), '"'));
    if (Quotes % 2 != 0) {
      Add(List, Line, Span.Start + Item.rfind('"'), "seealso-quote",
          "SeeAlso item '" + Item + "' has an unbalanced double quote");
      return;
    }
    if (Whole || Some) return;
    std::size_t D = IsUpper(Item[0]) ? 1 : 0;
    bool Number = Item.size() - D >= 4 && Item.size() - D <= 5 &&
                  std::all_of(Item.begin() + static_cast<long>(D), Item.end(), IsDigit);
    if (Number) {
      std::string Message = "SeeAlso item '" + Item + "' is a table number without its '#'";
      if (Resolve(List, Section, "#" + Item)) Message += "; did you mean '#" + Item + "'?";
      Add(List, Line, Span.Start, "seealso-hash", Message);
      return;
    }
    Unresolved(List, Section, Line, Span.Start, Item);
  }

  void References(int List, std::size_t Section, std::size_t Line, const std::string &Text) {
    std::vector<TSpan> Items = SeeAlsoSpans(Text);
    if (!Items.empty()) {
      for (const TSpan &S : Items) SeeAlsoItem(List, Section, Line, Text, S);
      return;
    }
    for (std::size_t At = 0; At < Text.size(); ++At) {
      if (!MayBeginReference(Text[At])) continue;
      std::size_t Len = ReferenceAt(Text, At);
      if (Len == 0) continue;
      std::string Ref = Text.substr(At, Len);
      if (!Resolve(List, Section, Ref) && InSee(Text, At)) Unresolved(List, Section, Line, At, Ref);
      At += Len - 1;
    }
  }

  void LineEnds(int List, const TListText &T) {
    for (std::size_t N = 0; N < T.Lines.size(); ++N)
      for (std::size_t B = T.Lines[N].Start; B < T.Lines[N].End; ++B)
        if (T.Bytes[B] == '\r')
          Add(List, N, B - T.Lines[N].Start, "line-end", "CR without its line feed: the reader drops it, where an editor may end the line");
    std::size_t Eof = T.Bytes.find('\x1A');
    if (Eof != std::string::npos && Eof + 1 < T.Bytes.size()) {
      std::size_t Line = static_cast<std::size_t>(std::count(T.Bytes.begin(), T.Bytes.begin() + static_cast<long>(Eof), '\n'));
      std::size_t Begin = T.Bytes.rfind('\n', Eof);
      std::size_t Column = Begin == std::string::npos ? Eof : Eof - Begin - 1;
      Add(List, Line, Column, "line-end",
          "byte 26 ends the list for the reader: the " + std::to_string(T.Bytes.size() - Eof - 1) +
              " bytes after it are never read");
    }
  }

  void Separators(int List, const TListText &T, const std::map<char, std::string> &Categories) {
    for (std::size_t N = 0; N < T.Lines.size(); ++N) {
      std::string L = T.Line(N);
      std::size_t Dashes = L.find_first_not_of('-');
      if (Dashes == std::string::npos) Dashes = L.size();
      if (Dashes == 0) continue;
      if (Dashes < INTLIST_SEPARATOR_LENGTH) {
        // A divider the reader does not see: dashes, a letter or digit,
        // more dashes.
        if (Dashes >= 4 && L.find("---", Dashes) != std::string::npos && L.size() >= 20)
          Add(List, N, 0, "separator",
              "separator line of " + std::to_string(Dashes) + " dashes: the reader takes only 8 for one, and reads "
              "this entry as text of the one before");
        continue;
      }
      if (!T.IsSeparator(N) || L.size() <= SEPARATOR_CATEGORY) continue;
      char Category = L[SEPARATOR_CATEGORY];
      if (Category == '!') continue;
      TEntryKey Key;
      if (List == SITE_INTERRUPTS && !HexKey(L) && TakeEntryKey(L.substr(0, LINE_SIZE - 1).c_str(), Key)) {
        char Filed[8];
        std::snprintf(Filed, sizeof Filed, "INT %02X", Key.IntNo & 0xFF);
        Add(List, N, SEPARATOR_INTNO, "separator",
            "no hex interrupt number at column 11 ('" + L.substr(SEPARATOR_INTNO, 2) +
                "'): the reader files this entry under " + Filed);
      }
      if (Category != '-' && !Categories.empty() && Categories.count(Category) == 0)
        Add(List, N, SEPARATOR_CATEGORY, "category",
            std::string("category letter '") + Category + "' is not named in the list's CATEGORIES note");
    }
  }

  // The interrupt number of a separator line: two hex digits at 10-11.
  static bool HexKey(const std::string &Separator) {
    return Separator.size() >= SEPARATOR_INTNO + 2 && IsHex(Separator[SEPARATOR_INTNO]) &&
           IsHex(Separator[SEPARATOR_INTNO + 1]);
  }

  void Titles(int List, const TListText &T) {
    for (std::size_t S = 0; S < T.Sections.size(); ++S) {
      const TListSection &Sec = T.Sections[S];
      if (Sec.Preamble || Sec.Category == '!') continue;
      std::string Title = Sec.FirstLine + 1 < Sec.EndLine ? T.Line(Sec.FirstLine + 1) : std::string();
      std::string Separator = T.Line(Sec.FirstLine);
      if (List == SITE_INTERRUPTS) {
        // A separator without its number is said once, as a separator.
        if (!HexKey(Separator)) continue;
        if (S >= Lists.InterruptKeys.size() || Lists.InterruptKeys[S].IntNo < 0) continue;
        int IntNo = Lists.InterruptKeys[S].IntNo;
        char Want[16];
        std::snprintf(Want, sizeof Want, "INT %02X", IntNo);
        if (Title.size() >= 6 && Title.compare(0, 4, "INT ") == 0 && IsHex(Title[4]) && IsHex(Title[5])) {
          int Got = HexValue(Title[4]) * 16 + HexValue(Title[5]);
          if (Got != IntNo)
            Add(List, Sec.FirstLine + 1, 4, "title-mismatch",
                "title line names '" + Title.substr(0, 6) + "', its separator line '" + Want + "'");
        } else {
          Add(List, Sec.FirstLine + 1, 0, "title-mismatch",
              Sec.FirstLine + 1 < Sec.EndLine
                  ? std::string("title line does not begin with '") + Want + "', as its separator line says"
                  : std::string("entry without a title line: a separator line follows its own"));
        }
      } else if (Separator.size() > SEPARATOR_INTNO && Separator[SEPARATOR_INTNO] != '-') {
        // A companion list's entry has its type letter at column 11; a
        // line of dashes alone divides the list's parts.
        TCompanionKey Key;
        std::size_t End = 0;
        if (!ReadCompanionKey(Title, Key, End) || Key.List != List)
          Add(List, Sec.FirstLine + 1, 0, "title-mismatch",
              std::string("title line does not begin with a key of this list ('") + COMPANION_LISTS[List].Word +
                  " ...'): the reader takes the section for no entry");
      }
    }
  }

  // Where the marker of Table stands: its line and column.
  static bool MarkerOf(const TListText &T, const TListTable &Table, std::size_t &Line, std::size_t &Column) {
    std::string Marker = std::string(INTLIST_TABLE_MARKER) + Table.Number + ")";
    for (std::size_t N = Table.FirstLine; N < Table.FirstLine + 2 && N < T.Lines.size(); ++N) {
      std::size_t At = T.Line(N).find(Marker);
      if (At != std::string::npos) {
        Line = N;
        Column = At;
        return true;
      }
    }
    return false;
  }

  void Tables(int List, const TListText &T) {
    std::map<std::string, std::size_t> First;
    std::map<std::size_t, std::size_t> PerLine;  // marker line: labels seen
    for (std::size_t I = 0; I < T.Tables.size(); ++I) {
      std::size_t Line = 0, Column = 0;
      if (!MarkerOf(T, T.Tables[I], Line, Column)) continue;
      const std::string &Number = T.Tables[I].Number;  // digits and capitals, as the reader takes them
      auto Seen = First.find(Number);
      if (Seen != First.end())
        Add(List, Line, Column, "table-duplicate",
            "table " + Number + " is labelled a second time (first at line " + std::to_string(Seen->second + 1) +
                "): its references lead to the first");
      else
        First[Number] = Line;
      if (++PerLine[Line] == 2)
        Add(List, Line, Column, "table-labels", "a second table label on one line ('" + T.Tables[I].Number + "')");
    }
  }

  void Unreferenced() {
    for (int L = SITE_INTERRUPTS; L < COMPANION_COUNT; L = L == SITE_INTERRUPTS ? 0 : L + 1) {
      if (L != SITE_INTERRUPTS && !Lists.HasCompanion[L]) continue;
      const TListText &T = Lists.List(L);
      for (std::size_t I = 0; I < T.Tables.size(); ++I) {
        if (Named[Order(L)].count(I) != 0) continue;
        std::size_t Line = 0, Column = 0;
        if (!MarkerOf(T, T.Tables[I], Line, Column)) continue;
        Add(L, Line, Column, "table-unreferenced", "table " + T.Tables[I].Number + " is referenced nowhere");
      }
    }
  }

  void RunList(int List) {
    const TListText &T = Lists.List(List);
    if (On("line-end")) LineEnds(List, T);
    if (On("separator") || On("category"))
      Separators(List, T, List == SITE_INTERRUPTS ? CategoryNames(T) : std::map<char, std::string>());
    if (On("title-mismatch")) Titles(List, T);
    if (On("table-duplicate") || On("table-labels")) Tables(List, T);
    if (On("unresolved-reference") || On("seealso-quote") || On("seealso-hash") || On("table-unreferenced"))
      for (std::size_t S = 0; S < T.Sections.size(); ++S) {
        const TListSection &Sec = T.Sections[S];
        for (std::size_t N = Sec.FirstLine + (Sec.Preamble ? 0 : 1); N < Sec.EndLine; ++N)
          References(List, S, N, T.Line(N));
      }
  }
};

// The line as it stands, and a caret under Column; the caret line keeps the
// line's tabs so that it lines up however tabs are shown.
std::string Caret(const std::string &Line, std::size_t Column) {
  std::string Under;
  for (std::size_t I = 0; I + 1 < Column && I < Line.size(); ++I) Under.push_back(Line[I] == '\t' ? '\t' : ' ');
  return Line + "\n" + Under + "^\n";
}

}  // namespace

std::vector<TFinding> CheckLists(const TSiteLists &Lists, const TSiteResolver &Resolver,
                                 const std::set<std::string> &Kinds) {
  TChecker Checker(Lists, Resolver, Kinds);
  Checker.Run();
  return Checker.Found;
}

void CheckReport(const TSiteLists &Lists, const std::vector<TFinding> &Findings, const TReportWriter &Write) {
  std::size_t Warnings = 0, Notes = 0;
  for (const TFinding &F : Findings) {
    (F.Note ? Notes : Warnings)++;
    Write(Lists.Host(F.List), true);
    Write(":" + std::to_string(F.Line) + ":" + std::to_string(F.Column) + ": " + (F.Note ? "note" : "warning") +
              ": " + F.Text + " [" + F.Kind + "]\n",
          false);
    const TListText &T = Lists.List(F.List);
    if (F.Line >= 1 && F.Line <= T.Lines.size()) Write(Caret(T.Line(F.Line - 1), F.Column), false);
  }
  std::string Out;
  int Files = 1;
  for (int C = 0; C < COMPANION_COUNT; ++C) Files += Lists.HasCompanion[C] ? 1 : 0;
  Out += std::to_string(Warnings) + (Warnings == 1 ? " warning" : " warnings");
  if (Notes != 0) Out += " and " + std::to_string(Notes) + (Notes == 1 ? " note" : " notes");
  Out += " in " + std::to_string(Files) + (Files == 1 ? " file\n" : " files\n");
  Write(Out, false);
}

bool LoadAndCheck(const std::string &Spec, const std::string &Dir, TSiteLists &Lists, std::set<std::string> &Kinds,
                  std::vector<TFinding> &Found, std::string &Why) {
  if (!ChooseCheckKinds(Spec, Kinds, Why) || !LoadSiteLists(Lists, Dir, Why)) return false;
  std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  Found = CheckLists(Lists, *Resolver, Kinds);
  return true;
}

int RunCheck(const std::string &Spec, const std::string &Dir, const TReportWriter &Write, std::string &Why) {
  std::set<std::string> Kinds;
  std::vector<TFinding> Found;
  std::unique_ptr<TSiteLists> Lists(new TSiteLists);  // large: kept off the stack
  if (!LoadAndCheck(Spec, Dir, *Lists, Kinds, Found, Why)) return 2;
  CheckReport(*Lists, Found, Write);
  return Found.empty() ? 0 : 1;
}
