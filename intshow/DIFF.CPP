#include "DIFF.H"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "TOOLBOX/INTLIST/INTLIST.H"

namespace {

// One entry or table of a list, as compared.
struct TUnit {
  std::string Id;  // its name: key and title, or the table's number
  std::string Label;
  std::string Group;
  int GroupOrder = 0;  // the interrupt, 256 for notes
  bool Table = false;
  std::size_t Line = 0;  // from 1
  std::vector<std::string> Text;
  // A table: the name of the entry it stands in, and its place among that
  // entry's tables.
  std::string Home;
  std::size_t Rank = 0;
};

std::vector<TUnit> Units(const TSiteLists &Lists, int List) {
  std::vector<TUnit> Out;
  const TListText &T = Lists.List(List);
  std::string File = List == SITE_INTERRUPTS ? "INTERRUP.LST" : COMPANION_LISTS[List].File;
  std::vector<bool> InTable(T.Lines.size(), false);
  for (const TListTable &Tab : T.Tables)
    for (std::size_t N = Tab.FirstLine; N < Tab.EndLine && N < InTable.size(); ++N) InTable[N] = true;
  std::vector<std::size_t> UnitOf(T.Sections.size());
  for (std::size_t S = 0; S < T.Sections.size(); ++S) {
    const TListSection &Sec = T.Sections[S];
    TUnit U;
    U.Line = Sec.FirstLine + 1;
    std::string Sep = Sec.Preamble ? std::string() : T.Line(Sec.FirstLine);
    std::string Title = !Sec.Preamble && Sec.FirstLine + 1 < Sec.EndLine ? T.Line(Sec.FirstLine + 1) : std::string();
    U.Group = File;
    U.GroupOrder = 256;
    if (Sec.Preamble) {
      U.Id = "(the text before the first entry)";
      U.Label = U.Id;
    } else if (List == SITE_INTERRUPTS && S < Lists.InterruptKeys.size() && Lists.InterruptKeys[S].IntNo >= 0) {
      const TEntryKey &Key = Lists.InterruptKeys[S];
      char Head[8];
      std::snprintf(Head, sizeof Head, "INT %02X", Key.IntNo & 0xFF);
      U.Group = Head;
      U.GroupOrder = Key.IntNo;
      U.Id = KeyText(Key) + "\n" + Title;
      U.Label = KeyText(Key) + ": " + Title;
    } else if (List != SITE_INTERRUPTS && Sec.Category != '!') {
      U.Id = Title;
      U.Label = Title;
    } else {
      U.Id = Sep + "\n" + Title;
      U.Label = Sep;
    }
    for (std::size_t N = Sec.FirstLine; N < Sec.EndLine; ++N)
      if (!InTable[N]) U.Text.push_back(T.Line(N));
    UnitOf[S] = Out.size();
    Out.push_back(U);
  }
  std::vector<std::size_t> TablesIn(T.Sections.size(), 0);
  for (const TListTable &Tab : T.Tables) {
    TUnit U;
    const TUnit &Home = Out[UnitOf[Tab.Section]];
    U.Home = Home.Id;
    U.Rank = TablesIn[Tab.Section]++;
    U.Table = true;
    U.Id = Tab.Number;
    U.Label = "table " + Tab.Number;
    U.Group = Home.Group;
    U.GroupOrder = Home.GroupOrder;
    U.Line = Tab.FirstLine + 1;
    for (std::size_t N = Tab.FirstLine; N < Tab.EndLine; ++N) U.Text.push_back(T.Line(N));
    Out.push_back(U);
  }
  return Out;
}

// The positions of Seq (distinct numbers) that form one of its longest
// increasing runs, kept in order.
std::vector<bool> LongestIncreasing(const std::vector<std::size_t> &Seq) {
  std::vector<std::size_t> Tails, TailAt, Before(Seq.size(), static_cast<std::size_t>(-1));
  for (std::size_t I = 0; I < Seq.size(); ++I) {
    std::size_t P = static_cast<std::size_t>(
        std::lower_bound(Tails.begin(), Tails.end(), Seq[I]) - Tails.begin());
    if (P == Tails.size()) {
      Tails.push_back(Seq[I]);
      TailAt.push_back(I);
    } else {
      Tails[P] = Seq[I];
      TailAt[P] = I;
    }
    if (P > 0) Before[I] = TailAt[P - 1];
  }
  std::vector<bool> In(Seq.size(), false);
  if (TailAt.empty()) return In;
  for (std::size_t I = TailAt.back(); I != static_cast<std::size_t>(-1); I = Before[I]) In[I] = true;
  return In;
}

void Compare(int List, const std::vector<TUnit> &A, const std::vector<TUnit> &B, bool Tables,
             std::vector<TChange> &Out) {
  std::map<std::string, std::vector<std::size_t>> OfB;
  for (std::size_t J = 0; J < B.size(); ++J)
    if (B[J].Table == Tables) OfB[B[J].Id].push_back(J);
  std::map<std::string, std::size_t> Taken;
  std::vector<bool> Paired(B.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> Pairs;  // in A's order
  auto Make = [&](TChangeKind Kind, const TUnit *Old, const TUnit *New) {
    TChange C;
    C.Kind = Kind;
    C.Table = Tables;
    C.List = List;
    const TUnit &U = New != nullptr ? *New : *Old;
    C.Group = U.Group;
    C.Label = U.Label;
    if (Old != nullptr) {
      C.OldLine = Old->Line;
      C.OldText = Old->Text;
    }
    if (New != nullptr) {
      C.NewLine = New->Line;
      C.NewText = New->Text;
    }
    return C;
  };
  for (std::size_t I = 0; I < A.size(); ++I) {
    if (A[I].Table != Tables) continue;
    auto It = OfB.find(A[I].Id);
    std::size_t K = Taken[A[I].Id]++;
    if (It == OfB.end() || K >= It->second.size()) {
      Out.push_back(Make(CHANGE_REMOVED, &A[I], nullptr));
      continue;
    }
    Pairs.push_back({I, It->second[K]});
    Paired[It->second[K]] = true;
  }
  std::vector<std::size_t> Seq;
  for (const auto &P : Pairs) Seq.push_back(P.second);
  std::vector<bool> InOrder = LongestIncreasing(Seq);
  for (std::size_t P = 0; P < Pairs.size(); ++P) {
    const TUnit &Old = A[Pairs[P].first], &New = B[Pairs[P].second];
    if (Old.Text != New.Text)
      Out.push_back(Make(CHANGE_CHANGED, &Old, &New));
    else if (Tables ? Old.Home != New.Home || Old.Rank != New.Rank : !InOrder[P])
      Out.push_back(Make(CHANGE_MOVED, &Old, &New));
  }
  for (std::size_t J = 0; J < B.size(); ++J)
    if (B[J].Table == Tables && !Paired[J]) Out.push_back(Make(CHANGE_ADDED, nullptr, &B[J]));
}

int GroupOrder(const TChange &C) {
  if (C.List != SITE_INTERRUPTS || C.Group.compare(0, 4, "INT ") != 0) return 256;
  return std::stoi(C.Group.substr(4), nullptr, 16);
}

std::size_t Where(const TChange &C) { return C.NewLine != 0 ? C.NewLine : C.OldLine; }

const char *KindWord(TChangeKind K) {
  switch (K) {
    case CHANGE_ADDED: return "added";
    case CHANGE_REMOVED: return "removed";
    case CHANGE_CHANGED: return "changed";
    case CHANGE_MOVED: return "moved";
  }
  return "";
}

}  // namespace

std::vector<TChange> DiffLists(const TSiteLists &Old, const TSiteLists &New) {
  std::vector<TChange> Out;
  for (int L = SITE_INTERRUPTS; L < COMPANION_COUNT; L = L == SITE_INTERRUPTS ? 0 : L + 1) {
    bool InOld = L == SITE_INTERRUPTS || Old.HasCompanion[L], InNew = L == SITE_INTERRUPTS || New.HasCompanion[L];
    if (!InOld && !InNew) continue;
    std::vector<TUnit> A = InOld ? Units(Old, L) : std::vector<TUnit>();
    std::vector<TUnit> B = InNew ? Units(New, L) : std::vector<TUnit>();
    std::vector<TChange> Here;
    Compare(L, A, B, false, Here);
    Compare(L, A, B, true, Here);
    std::stable_sort(Here.begin(), Here.end(), [](const TChange &X, const TChange &Y) {
      return std::make_tuple(GroupOrder(X), X.Group, X.Table, Where(X), static_cast<int>(X.Kind)) <
             std::make_tuple(GroupOrder(Y), Y.Group, Y.Table, Where(Y), static_cast<int>(Y.Kind));
    });
    Out.insert(Out.end(), Here.begin(), Here.end());
  }
  return Out;
}

std::string UnifiedDiff(const std::vector<std::string> &A, const std::vector<std::string> &B) {
  if (A == B) return std::string();
  std::size_t N = A.size(), M = B.size();
  // The common lines, by the longest common subsequence; texts too long for
  // that are shown as wholly replaced.
  std::vector<std::pair<char, std::string>> Script;
  if (N * M <= 16u * 1024u * 1024u) {
    std::vector<std::vector<unsigned>> L(N + 1, std::vector<unsigned>(M + 1, 0));
    for (std::size_t I = N; I-- > 0;)
      for (std::size_t J = M; J-- > 0;)
        L[I][J] = A[I] == B[J] ? L[I + 1][J + 1] + 1 : std::max(L[I + 1][J], L[I][J + 1]);
    std::size_t I = 0, J = 0;
    while (I < N || J < M) {
      if (I < N && J < M && A[I] == B[J]) {
        Script.push_back({' ', A[I++]});
        ++J;
      } else if (I < N && (J == M || L[I + 1][J] >= L[I][J + 1])) {
        Script.push_back({'-', A[I++]});
      } else {
        Script.push_back({'+', B[J++]});
      }
    }
  } else {
    for (const std::string &S : A) Script.push_back({'-', S});
    for (const std::string &S : B) Script.push_back({'+', S});
  }
  // Hunks: the changed lines with three lines of context around them.
  const std::size_t Context = 3;
  std::string Out;
  std::size_t K = 0;
  std::vector<std::size_t> OldAt(Script.size() + 1), NewAt(Script.size() + 1);
  for (std::size_t S = 0, O = 0, W = 0; S <= Script.size(); ++S) {
    OldAt[S] = O;
    NewAt[S] = W;
    if (S < Script.size()) {
      if (Script[S].first != '+') ++O;
      if (Script[S].first != '-') ++W;
    }
  }
  while (K < Script.size()) {
    while (K < Script.size() && Script[K].first == ' ') ++K;
    if (K == Script.size()) break;
    std::size_t Start = K > Context ? K - Context : 0, End = K;
    // Extend while another change comes within twice the context.
    for (std::size_t Last = K; End < Script.size(); ++End) {
      if (Script[End].first != ' ') Last = End;
      else if (End - Last > 2 * Context) break;
    }
    std::size_t Stop = End;
    while (Stop > K && Script[Stop - 1].first == ' ') --Stop;
    Stop = std::min(Script.size(), Stop + Context);
    std::size_t OldCount = OldAt[Stop] - OldAt[Start], NewCount = NewAt[Stop] - NewAt[Start];
    Out += "@@ -" + std::to_string(OldCount ? OldAt[Start] + 1 : OldAt[Start]) + "," + std::to_string(OldCount) +
           " +" + std::to_string(NewCount ? NewAt[Start] + 1 : NewAt[Start]) + "," + std::to_string(NewCount) +
           " @@\n";
    for (std::size_t S = Start; S < Stop; ++S) Out += Script[S].first + Script[S].second + "\n";
    K = Stop;
  }
  return Out;
}

void DiffReport(const TSiteLists &Old, const TSiteLists &New, const std::vector<TChange> &Changes, bool Verbose,
                const TReportWriter &Write) {
  // The summary, a line per group in the order of the changes.
  std::vector<std::string> Groups;
  std::map<std::string, std::map<std::string, std::size_t>> Counts;
  for (const TChange &C : Changes) {
    const std::string &Key = C.Group;  // "INT 21", "INTERRUP.LST", "PORTS.LST": one list's each
    if (Counts.find(Key) == Counts.end()) Groups.push_back(Key);
    ++Counts[Key][std::string(C.Table ? "table " : "") + KindWord(C.Kind)];
  }
  static const char *const Order[] = {"added", "removed", "changed", "moved"};
  for (const std::string &G : Groups) {
    std::string Line = G;
    std::string Parts;
    for (bool Table : {false, true})
      for (const char *W : Order) {
        auto It = Counts[G].find(std::string(Table ? "table " : "") + W);
        if (It == Counts[G].end()) continue;
        Parts += (Parts.empty() ? ": " : ", ") + std::to_string(It->second) + " " +
                 (Table ? (It->second == 1 ? "table " : "tables ") : "") + W;
      }
    Write(Line + Parts + "\n", false);
  }
  if (!Changes.empty()) Write("\n", false);
  for (const TChange &C : Changes) {
    const std::string &OldHost = Old.Host(C.List), &NewHost = New.Host(C.List);
    Write(std::string(C.Table ? "table " : "") + KindWord(C.Kind) + ": ", false);
    if (C.Kind == CHANGE_REMOVED) {
      Write(OldHost, true);
      Write(":" + std::to_string(C.OldLine) + ": " + C.Label + "\n", false);
    } else {
      Write(NewHost, true);
      Write(":" + std::to_string(C.NewLine) + ": " + C.Label +
                (C.Kind == CHANGE_ADDED ? std::string() : " (line " + std::to_string(C.OldLine) + " before)") + "\n",
            false);
    }
    if (Verbose && C.Kind == CHANGE_CHANGED) {
      Write("--- ", false);
      Write(OldHost, true);
      Write(":" + std::to_string(C.OldLine) + "\n+++ ", false);
      Write(NewHost, true);
      Write(":" + std::to_string(C.NewLine) + "\n" + UnifiedDiff(C.OldText, C.NewText), false);
    }
  }
}

bool LoadAndDiff(const std::string &OldDir, const std::string &NewDir, TSiteLists &Old, TSiteLists &New,
                 std::vector<TChange> &Changes, std::string &Why) {
  if (OldDir.empty() || NewDir.empty()) {
    Why = "the name of a folder is empty";
    return false;
  }
  if (!LoadSiteLists(Old, OldDir, Why) || !LoadSiteLists(New, NewDir, Why)) return false;
  Changes = DiffLists(Old, New);
  return true;
}

int RunDiff(const std::string &OldDir, const std::string &NewDir, bool Verbose, const TReportWriter &Write,
            std::string &Why) {
  std::unique_ptr<TSiteLists> Old(new TSiteLists), New(new TSiteLists);  // large: kept off the stack
  std::vector<TChange> Changes;
  if (!LoadAndDiff(OldDir, NewDir, *Old, *New, Changes, Why)) return 2;
  DiffReport(*Old, *New, Changes, Verbose, Write);
  return Changes.empty() ? 0 : 1;
}
