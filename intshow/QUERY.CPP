#include "QUERY.H"

#include <cstring>

namespace {

char Upper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool IsHex(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F'); }

// A hex number of 1 to MaxDigits digits, with an optional "H" after it.
bool TakeHex(const std::string &Text, std::size_t MaxDigits, std::string &Digits) {
  std::string T = Text;
  if (!T.empty() && T.back() == 'H') T.pop_back();
  if (T.empty() || T.size() > MaxDigits) return false;
  for (char C : T)
    if (!IsHex(C)) return false;
  Digits = T;
  return true;
}

// "4C", "AH=4C", "AX=1680", "BX=0101": a register's value. Reg receives the
// register named, or nothing.
bool TakeValue(const std::string &Part, std::string &Reg, std::string &Value) {
  std::size_t Eq = Part.find('=');
  Reg = Eq == std::string::npos ? std::string() : Part.substr(0, Eq);
  if (Eq != std::string::npos && Reg.size() != 2) return false;
  return TakeHex(Eq == std::string::npos ? Part : Part.substr(Eq + 1), 4, Value) &&
         (Value.size() == 2 || Value.size() == 4);
}

bool SameTextAnyCase(const char *Field, const std::string &Text) {
  std::size_t I = 0;
  for (; Field[I] != '\0' && I < Text.size(); ++I)
    if (Upper(Field[I]) != Text[I]) return false;
  return Field[I] == '\0' && I == Text.size();
}

// True when Title holds Text, ASCII letters in any case.
bool Holds(const char *Title, const std::string &Text) {
  std::size_t Len = std::strlen(Title);
  if (Text.size() > Len) return false;
  for (std::size_t Start = 0; Start + Text.size() <= Len; ++Start) {
    std::size_t I = 0;
    while (I < Text.size() && Upper(Title[Start + I]) == Upper(Text[I])) ++I;
    if (I == Text.size()) return true;
  }
  return false;
}

}  // namespace

bool ParseReference(const std::vector<std::string> &Words, TQuery &Query) {
  // One text in upper case, its words and slashes as separators.
  std::string All;
  for (const std::string &W : Words) All += W + " ";
  for (char &C : All) C = Upper(C);
  std::vector<std::string> Parts;
  std::string Current;
  for (char C : All) {
    if (C == ' ' || C == '/' || C == '\t') {
      if (!Current.empty()) Parts.push_back(Current);
      Current.clear();
    } else {
      Current.push_back(C);
    }
  }
  if (!Parts.empty() && Parts[0] == "INT") Parts.erase(Parts.begin());
  if (Parts.empty() || Parts.size() > 3) return false;

  std::string Number;
  if (!TakeHex(Parts[0], 2, Number)) return false;
  Query.IntNo = static_cast<int>(std::stoul(Number, nullptr, 16));
  if (Parts.size() >= 2) {
    std::string Reg;
    if (!TakeValue(Parts[1], Reg, Query.Value)) return false;
    // AH with two digits, AX with four; a bare value says which by its size.
    if (!Reg.empty() && Reg != (Query.Value.size() == 2 ? "AH" : "AX")) return false;
  }
  if (Parts.size() == 3) {
    std::string Value;
    if (!TakeValue(Parts[2], Query.SecReg, Value) || Query.SecReg.empty()) return false;
    Query.SecValue = Value;
  }
  return true;
}

bool QueryMatches(const TQuery &Query, const TIntListIDX &Entry) {
  if (Query.IntNo >= 0 && Entry.IntNo != Query.IntNo) return false;
  if (!Query.Value.empty() && !SameTextAnyCase(Entry.FstNumber, Query.Value)) return false;
  if (!Query.SecReg.empty() &&
      !(SameTextAnyCase(Entry.SecReg, Query.SecReg) && SameTextAnyCase(Entry.SecNumber, Query.SecValue)))
    return false;
  if (Query.Category != '\0' && Entry.Category != Query.Category) return false;
  if (!Query.Search.empty() && !Holds(Entry.Title, Query.Search)) return false;
  return true;
}
