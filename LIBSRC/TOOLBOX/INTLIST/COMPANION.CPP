#include "TOOLBOX/INTLIST/COMPANION.H"

#include <cstdint>

#include "TOOLBOX/INTLIST/CHARS.H"
#include "TOOLBOX/INTLIST/LOOKUP.H"

const TCompanionList COMPANION_LISTS[COMPANION_COUNT] = {
    {"PORTS.LST", "PORT", 'P', 'P', "ports.html", "I/O ports"},
    {"MEMORY.LST", "MEM", 'M', 'M', "memory.html", "Memory"},
    {"CMOS.LST", "CMOS", 'R', 'C', "cmos.html", "CMOS memory"},
    {"MSR.LST", "MSR", 'S', 'R', "msr.html", "Model-specific registers"},
    {"I2C.LST", "I2C", 'I', 'I', "i2c.html", "I2C devices"},
    {"FARCALL.LST", "CALL", '@', 'F', "farcall.html", "Far calls"},
};

namespace {

// A character of a value: a hex digit or a placeholder.
bool IsValueChar(char C) { return IsHex(C) || C == 'x' || C == 'X' || C == '?'; }

bool AllHex(const std::string &Value) {
  for (char C : Value)
    if (!IsHex(C)) return false;
  return !Value.empty();
}

std::uint64_t Number(const std::string &Value) {
  std::uint64_t N = 0;
  for (char C : Value) N = N * 16 + static_cast<std::uint64_t>(HexValue(C));
  return N;
}

// Reads one value at Text[At]: its characters, then an optional "h". The
// "h" of "xxh" and of "0060h" ends the value; a value is at most 8
// characters long.
bool ReadValue(const std::string &Text, std::size_t &At, std::string &Value) {
  std::size_t Start = At;
  while (At < Text.size() && IsValueChar(Text[At])) ++At;
  if (At == Start || At - Start > 8) return false;
  Value.clear();
  for (std::size_t I = Start; I < At; ++I) Value.push_back(Upper(Text[I]));
  if (At < Text.size() && (Text[At] == 'h' || Text[At] == 'H')) ++At;
  if (AllHex(Value)) {
    std::size_t Zeros = Value.find_first_not_of('0');
    Value = Zeros == std::string::npos ? "0" : Value.substr(Zeros);
  }
  return true;
}

// What may join the values of a key of each list, and how many values it
// may have.
bool JoinFits(int List, char Join, std::size_t Count) {
  switch (List) {
    case COMPANION_PORTS:
    case COMPANION_CMOS:
      return Count == 1 || (Count == 2 && Join == '-');
    case COMPANION_MEMORY:
      return Count == 1 || (Count == 2 && Join == ':');
    case COMPANION_MSR:
      return Count == 1;
    case COMPANION_I2C:
      return Count == 1 || (Count <= 3 && Join == '/');
    case COMPANION_FARCALL:
      return Count == 2 && Join == ':';
  }
  return false;
}

// The physical address of a memory key (segment * 16 + offset, or the
// linear address itself); false when it holds placeholders.
bool Physical(const TCompanionKey &Key, std::uint64_t &Address) {
  for (const std::string &V : Key.Values)
    if (!AllHex(V)) return false;
  Address = Key.Values.size() == 2 ? Number(Key.Values[0]) * 16 + Number(Key.Values[1]) : Number(Key.Values[0]);
  return true;
}

// The range of a port or CMOS key; false when it holds placeholders.
bool Range(const TCompanionKey &Key, std::uint64_t &Lo, std::uint64_t &Hi) {
  for (const std::string &V : Key.Values)
    if (!AllHex(V)) return false;
  Lo = Number(Key.Values.front());
  Hi = Number(Key.Values.back());
  return Lo <= Hi;
}

}  // namespace

bool ReadCompanionKey(const std::string &Text, TCompanionKey &Key, std::size_t &End) {
  Key = TCompanionKey();
  std::size_t At = 0;
  if (!Text.empty() && Text[0] == '@') {
    Key.List = COMPANION_FARCALL;
    At = 1;
  } else {
    for (int L = 0; L < COMPANION_COUNT && Key.List < 0; ++L) {
      std::string Word = COMPANION_LISTS[L].Word;
      if (Text.size() <= Word.size() || !TextHolds(Text.substr(0, Word.size()).c_str(), Word)) continue;
      if (Text[Word.size()] != ' ' && Text[Word.size()] != '\t') continue;
      Key.List = L;
      At = Word.size();
    }
    if (Key.List < 0) return false;
    while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t')) ++At;
  }
  std::string Value;
  if (!ReadValue(Text, At, Value)) return false;
  Key.Values.push_back(Value);
  while (At + 1 < Text.size() && Key.Values.size() < 3) {
    char Join = Text[At];
    if (Join != '-' && Join != ':' && Join != '/' && Join != ',') break;
    std::size_t Next = At + 1;
    if (!ReadValue(Text, Next, Value)) break;
    // A value ends at a blank, a join, a quote or the end: "0061h-W" is a
    // port and its direction, and "-Wide" no value.
    if (Next < Text.size() && (Upper(Text[Next]) >= 'A' && Upper(Text[Next]) <= 'Z')) break;
    char Joined = Join == ',' ? '-' : Join;
    if (Key.Values.size() > 1 && Joined != Key.Join) break;
    Key.Join = Joined;
    Key.Values.push_back(Value);
    At = Next;
  }
  // The value must end here: "PORT 60ABCZ" is no key.
  if (At < Text.size() && ((Upper(Text[At]) >= 'A' && Upper(Text[At]) <= 'Z') || (Text[At] >= '0' && Text[At] <= '9')))
    return false;
  if (!JoinFits(Key.List, Key.Join, Key.Values.size())) return false;
  End = At;
  return true;
}

bool ParseCompanionReference(const std::string &Text, TCompanionRef &Ref) {
  Ref = TCompanionRef();
  std::size_t At = 0;
  if (!ReadCompanionKey(Text, Ref.Key, At)) return false;
  // A port's direction: "-R", "-W", "-RW".
  if (Ref.Key.List == COMPANION_PORTS && At < Text.size() && Text[At] == '-') {
    std::size_t Next = At + 1;
    while (Next < Text.size() && (Upper(Text[Next]) == 'R' || Upper(Text[Next]) == 'W')) ++Next;
    if (Next > At + 1 && Next - At <= 3) At = Next;
  }
  if (At < Text.size() && Text[At] == '"') {
    std::size_t Close = Text.find('"', At + 1);
    if (Close == std::string::npos) return false;
    Ref.Qualifier = Text.substr(At + 1, Close - At - 1);
    At = Close + 1;
  }
  return At == Text.size();
}

bool ParseCompanionTable(const std::string &Whole, int &List, std::string &Number) {
  std::string Text = TableOfAt(Whole);
  if (Text.size() != 6 || Text[0] != '#') return false;
  for (int L = 0; L < COMPANION_COUNT; ++L) {
    if (Upper(Text[1]) != COMPANION_LISTS[L].TableLetter) continue;
    for (std::size_t I = 2; I < 6; ++I)
      if (Text[I] < '0' || Text[I] > '9') return false;
    List = L;
    Number = Text.substr(1);
    Number[0] = Upper(Number[0]);
    return true;
  }
  return false;
}

std::vector<TCompanionEntry> CompanionEntries(const TListText &Text, int List,
                                              const std::function<bool(char, const char *)> &Wanted) {
  std::vector<TCompanionEntry> Entries;
  for (std::size_t S = 0; S < Text.Sections.size(); ++S) {
    const TListSection &Sec = Text.Sections[S];
    if (Sec.Preamble || Sec.Category == '!' || Sec.FirstLine + 1 >= Sec.EndLine) continue;
    TCompanionEntry E;
    E.Section = S;
    E.Category = Sec.Category;
    E.Title = Text.Line(Sec.FirstLine + 1);
    if (Wanted && !Wanted(Sec.Category, E.Title.c_str())) continue;
    std::size_t End = 0;
    if (!ReadCompanionKey(E.Title, E.Key, End) || E.Key.List != List) continue;
    Entries.push_back(E);
  }
  return Entries;
}

std::vector<TCompanionMatch> MatchCompanion(const std::vector<TCompanionEntry> &Entries,
                                            const TCompanionRef &Ref) {
  const TCompanionKey &R = Ref.Key;
  std::vector<TCompanionMatch> Matches;
  for (std::size_t I = 0; I < Entries.size(); ++I) {
    const TCompanionKey &K = Entries[I].Key;
    if (K.List != R.List) continue;
    TMatch Match = MATCH_NONE;
    if (K.Values == R.Values && K.Join == R.Join) {
      Match = MATCH_EXACT;
    } else if (R.List == COMPANION_PORTS || R.List == COMPANION_CMOS) {
      // A range that holds the reference's; one that starts where it starts
      // is the entry of that port or byte.
      std::uint64_t Lo, Hi, RLo, RHi;
      if (Range(K, Lo, Hi) && Range(R, RLo, RHi) && Lo <= RLo && RHi <= Hi) Match = Lo == RLo ? MATCH_EXACT : MATCH_MORE;
    } else if (R.List == COMPANION_MEMORY) {
      std::uint64_t A, B;
      if (Physical(K, A) && Physical(R, B) && A == B) Match = MATCH_INEXACT;
    } else if (R.List == COMPANION_I2C) {
      std::size_t Both = K.Values.size() < R.Values.size() ? K.Values.size() : R.Values.size();
      bool Agree = true;
      for (std::size_t V = 0; V < Both; ++V) Agree = Agree && K.Values[V] == R.Values[V];
      if (Agree) Match = MATCH_INEXACT;
    }
    if (Match != MATCH_NONE) Matches.push_back({I, Match});
  }
  return Matches;
}

std::vector<TChoice> AnswerCompanion(const std::vector<TCompanionEntry> &Entries, const TCompanionRef &Ref,
                                     TShow Show, const TFilter *Filter) {
  std::vector<TCandidate> Candidates;
  for (const TCompanionMatch &M : MatchCompanion(Entries, Ref)) {
    const TCompanionEntry &E = Entries[M.Entry];
    if (Filter != nullptr && !Filter->Accepts(E.Category, E.Title.c_str())) continue;
    Candidates.push_back({M.Entry, M.Match, !Ref.Qualifier.empty() && TextHolds(E.Title.c_str(), Ref.Qualifier)});
  }
  return ChooseAnswer(Candidates, !Ref.Qualifier.empty(), Show);
}
