#include "TOOLBOX/INTLIST/LOOKUP.H"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "TOOLBOX/INTLIST/CHARS.H"
#include "TOOLBOX/INTLIST/LISTTEXT.H"
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/FILEOPS.H"

namespace {

bool AllHex(const char *Text, std::size_t Len) {
  for (std::size_t I = 0; I < Len; ++I)
    if (HexValue(Text[I]) < 0) return false;
  return Len > 0;
}

word32 HexOf(const char *Text, std::size_t Len) {
  word32 V = 0;
  for (std::size_t I = 0; I < Len; ++I) V = V * 16 + static_cast<word32>(HexValue(Text[I]));
  return V;
}

// The registers a reference may name, and the widest value each takes in
// hex digits. AX, BX, CX and DX stand for their halves.
struct TRegisterName {
  const char *Name;
  std::size_t Digits;
};
const TRegisterName REGISTERS[] = {
    {"AH", 2},  {"AL", 2},  {"AX", 4},  {"BH", 2},  {"BL", 2},  {"BX", 4},  {"CH", 2},  {"CL", 2},
    {"CX", 4},  {"DH", 2},  {"DL", 2},  {"DX", 4},  {"SI", 4},  {"DI", 4},  {"BP", 4},  {"SP", 4},
    {"DS", 4},  {"ES", 4},  {"CS", 4},  {"SS", 4},  {"FS", 4},  {"GS", 4},  {"SF", 4},  {"VX", 4},
    {"EAX", 8}, {"EBX", 8}, {"ECX", 8}, {"EDX", 8}, {"ESI", 8}, {"EDI", 8}, {"EBP", 8}, {"ESP", 8},
};

const TRegisterName *RegisterNamed(const std::string &Name) {
  for (const TRegisterName &R : REGISTERS)
    if (Name == R.Name) return &R;
  return nullptr;
}

bool IsPair(const char *Name) {
  return std::strlen(Name) == 2 && Name[1] == 'X' && Name[0] >= 'A' && Name[0] <= 'D';
}

// Adds Name=Value to Key, a pair as its two halves.
bool AddRegister(TEntryKey &Key, const char *Name, word32 Value) {
  if (IsPair(Name)) {
    char High[3] = {Name[0], 'H', '\0'}, Low[3] = {Name[0], 'L', '\0'};
    return Key.Add(High, (Value >> 8) & 0xFF) && Key.Add(Low, Value & 0xFF);
  }
  return Key.Add(Name, Value);
}

// The first 22 columns of a separator line as it stands (a shorter line
// as it is).
std::string KeyColumns(const char *Separator) { return std::string(Separator, strnlen(Separator, SEPARATOR_END)); }

std::string HostName(const char *DosName) {
  std::string Host;
  // A file that is not there is named as it would be created.
  if (!DosNameToHost(DosName, true, Host)) Host = DosName;
  return Host;
}

const char REBUILD[] = "; run intscan to build it again";

}  // namespace

// The key that the fields of a record name: the one reading of a separator
// line's key, shared by the lookup, the site and every other output. Sure
// is false when the separator line may hold more than the record tells (an
// AL without an AH).
TEntryKey RecordKey(const TIntListIDX &Entry, bool &Sure) {
  TEntryKey Key;
  Key.IntNo = Entry.IntNo;
  std::size_t Fst = strnlen(Entry.FstNumber, sizeof Entry.FstNumber);
  Sure = Fst >= 2;
  if (Fst >= 2 && AllHex(Entry.FstNumber, 2)) Key.Add("AH", HexOf(Entry.FstNumber, 2));
  if (Fst == 4 && AllHex(Entry.FstNumber + 2, 2)) Key.Add("AL", HexOf(Entry.FstNumber + 2, 2));
  // A second register: two characters that are no dashes or blanks, and a
  // value of two or four hex digits.
  std::size_t Sec = strnlen(Entry.SecNumber, sizeof Entry.SecNumber);
  char Name[3] = {Upper(Entry.SecReg[0]), Entry.SecReg[0] ? Upper(Entry.SecReg[1]) : '\0', '\0'};
  bool Named = std::strlen(Name) == 2 && Name[0] != '-' && Name[1] != '-' && Name[0] != ' ' && Name[1] != ' ';
  if (Named && (Sec == 2 || Sec == 4) && AllHex(Entry.SecNumber, Sec))
    AddRegister(Key, Name, HexOf(Entry.SecNumber, Sec));
  return Key;
}

// The first 22 columns of the separator line that would give Entry, into
// Columns (23 bytes).
void SeparatorOf(const TIntListIDX &Entry, char *Columns) {
  std::memset(Columns, '-', SEPARATOR_END);
  Columns[SEPARATOR_END] = '\0';
  Columns[SEPARATOR_CATEGORY] = Entry.Category;
  static const char Hex[] = "0123456789ABCDEF";
  Columns[SEPARATOR_INTNO] = Hex[Entry.IntNo >> 4];
  Columns[SEPARATOR_INTNO + 1] = Hex[Entry.IntNo & 15];
  auto Put = [Columns](std::size_t At, const char *Text, std::size_t Max) {
    for (std::size_t I = 0; I < Max && Text[I] != '\0'; ++I) Columns[At + I] = Text[I];
  };
  Put(SEPARATOR_AH, Entry.FstNumber, 4);
  Put(SEPARATOR_SECREG, Entry.SecReg, 2);
  Put(SEPARATOR_SECVALUE, Entry.SecNumber, 4);
}


const char CHANGED[] = "the interrupt list changed while it was read; try again";

namespace {

// The value "4Ch" or "4C00h" of a reference, as typed, in upper case.
bool TakeValue(const std::string &Text, std::size_t MaxDigits, std::string &Digits) {
  std::string T = Text;
  if (!T.empty() && T.back() == 'H') T.pop_back();
  if (T.empty() || T.size() > MaxDigits || !AllHex(T.data(), T.size())) return false;
  Digits = T;
  return true;
}

}  // namespace

bool TEntryKey::Add(const char *Name, word32 Value) {
  if (Count >= static_cast<int>(sizeof Regs / sizeof Regs[0]) || Find(Name) != nullptr || std::strlen(Name) > 3)
    return false;
  std::strcpy(Regs[Count].Name, Name);
  Regs[Count].Value = Value;
  ++Count;
  return true;
}

const TRegister *TEntryKey::Find(const char *Name) const {
  for (int I = 0; I < Count; ++I)
    if (std::strcmp(Regs[I].Name, Name) == 0) return &Regs[I];
  return nullptr;
}

bool TakeEntryKey(const char *Line, TEntryKey &Key, TIntListIDX *Taken) {
  // The fields the scan takes for the index, so that the key of an entry is
  // the same whether it is read from its record or from its line.
  TIntListIDX Own;
  TIntListIDX &Fields = Taken != nullptr ? *Taken : Own;
  if (!TakeSeparatorLine(Line, Fields)) return false;
  bool Sure = true;
  TEntryKey Fresh = RecordKey(Fields, Sure);
  // What the record cannot tell: an AL at 14-15 without an AH before it.
  std::size_t Len = strnlen(Line, SEPARATOR_END);
  if (Fields.FstNumber[0] == '\0' && Len >= SEPARATOR_AL + 2 && AllHex(Line + SEPARATOR_AL, 2)) {
    TEntryKey WithAL;
    WithAL.IntNo = Fresh.IntNo;
    WithAL.Add("AL", HexOf(Line + SEPARATOR_AL, 2));
    for (int I = 0; I < Fresh.Count; ++I) WithAL.Add(Fresh.Regs[I].Name, Fresh.Regs[I].Value);
    Fresh = WithAL;
  }
  Key = Fresh;
  return true;
}

std::string KeyText(const TEntryKey &Key) {
  char Head[16];
  std::snprintf(Head, sizeof Head, "INT %02X", Key.IntNo & 0xFF);
  std::string Text = Head;
  for (int I = 0; I < Key.Count; ++I) {
    const TRegister &R = Key.Regs[I];
    char Part[32];
    // The two halves of a pair, one after the other, are written as the pair.
    if (I + 1 < Key.Count && std::strlen(R.Name) == 2 && R.Name[1] == 'H' && R.Name[0] >= 'A' && R.Name[0] <= 'D' &&
        Key.Regs[I + 1].Name[0] == R.Name[0] && std::strcmp(Key.Regs[I + 1].Name + 1, "L") == 0) {
      std::snprintf(Part, sizeof Part, "/%cX=%02X%02Xh", R.Name[0], static_cast<unsigned>(R.Value & 0xFF),
                    static_cast<unsigned>(Key.Regs[I + 1].Value & 0xFF));
      ++I;
    } else {
      int Digits = R.Value > 0xFFFF ? 8 : R.Value > 0xFF || std::strlen(R.Name) == 3 ? 4 : 2;
      if (std::strlen(R.Name) == 2 && R.Name[1] != 'H' && R.Name[1] != 'L' && Digits < 4) Digits = 4;
      std::snprintf(Part, sizeof Part, "/%s=%0*lXh", R.Name, Digits, static_cast<unsigned long>(R.Value));
    }
    Text += Part;
  }
  return Text;
}

std::string TableOfAt(const std::string &Input) {
  std::size_t B = Input.find_first_not_of(" \t");
  if (B == std::string::npos || Input[B] != '#') return Input;
  std::size_t End = Input.find_first_of(" \t", B);
  if (End == std::string::npos) return Input;
  // "#00515 at INT 15/AH=C0h", "#00515 [anything] at REF": the word "at"
  // and something after it.
  std::vector<std::string> Words;
  std::string Word;
  for (char C : Input.substr(End) + " ") {
    if (C == ' ' || C == '\t') {
      if (!Word.empty()) Words.push_back(Word);
      Word.clear();
    } else {
      Word.push_back(Upper(C));
    }
  }
  for (std::size_t I = 0; I + 1 < Words.size(); ++I)
    if (Words[I] == "AT") return Input.substr(B, End - B);
  return Input;
}

bool ParseReference(const std::string &Input, TReference &Ref) {
  Ref = TReference();
  std::string Whole = TableOfAt(Input);
  std::size_t B = Whole.find_first_not_of(" \t");
  std::size_t E = Whole.find_last_not_of(" \t");
  if (B == std::string::npos) return false;
  std::string Text = Whole.substr(B, E - B + 1);

  if (Text[0] == '#') {
    std::string Digits = Text.substr(1);
    if (Digits.empty() || Digits.size() > INTLIST_TABLE_DIGITS ||
        Digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    Ref.Kind = REF_TABLE;
    Ref.Table = std::stol(Digits);
    char Name[16];
    std::snprintf(Name, sizeof Name, "#%05ld", Ref.Table);
    Ref.Text = Name;
    return true;
  }

  // At most one qualifier, in double quotes, at the end.
  std::size_t Quote = Text.find('"');
  if (Quote != std::string::npos) {
    // A quote left open runs to the end.
    std::size_t Close = Text.find('"', Quote + 1);
    if (Close == std::string::npos) Close = Text.size();
    if ((Close + 1 < Text.size()) || Close == Quote + 1) return false;
    Ref.Qualifier = Text.substr(Quote + 1, Close - Quote - 1);
    Text.erase(Quote);
  }

  std::vector<std::string> Parts;
  std::string Current;
  for (char C : Text + " ") {
    if (C == ' ' || C == '\t' || C == '/') {
      if (!Current.empty()) Parts.push_back(Current);
      Current.clear();
    } else {
      Current.push_back(Upper(C));
    }
  }
  if (!Parts.empty() && Parts[0] == "INT") Parts.erase(Parts.begin());
  else if (!Parts.empty() && Parts[0].compare(0, 3, "INT") == 0) Parts[0].erase(0, 3);  // "INT21"
  std::string Number;
  if (Parts.empty() || !TakeValue(Parts[0], 2, Number)) return false;
  Ref.Key.IntNo = static_cast<int>(HexOf(Number.data(), Number.size()));
  char Head[16];
  std::snprintf(Head, sizeof Head, "INT %02X", Ref.Key.IntNo);
  Ref.Text = Head;

  for (std::size_t I = 1; I < Parts.size(); ++I) {
    const std::string &P = Parts[I];
    std::size_t Eq = P.find('=');
    std::string Name, Digits;
    if (Eq == std::string::npos) {
      // A bare value right after the interrupt: two digits are AH, four AX.
      if (I != 1 || !TakeValue(P, 4, Digits) || (Digits.size() != 2 && Digits.size() != 4)) return false;
      Name = Digits.size() == 2 ? "AH" : "AX";
    } else {
      Name = P.substr(0, Eq);
      // A value wider than its register (the list writes "AH=E801h" once)
      // is still a reference: one that names no entry.
      const TRegisterName *R = RegisterNamed(Name);
      if (R == nullptr || !TakeValue(P.substr(Eq + 1), std::max<std::size_t>(R->Digits, 4), Digits)) return false;
    }
    if (!AddRegister(Ref.Key, Name.c_str(), HexOf(Digits.data(), Digits.size()))) return false;
    if (Ref.FirstReg.empty()) Ref.FirstReg = Name;
    Ref.Text += "/" + Name + "=" + Digits + "h";
  }
  if (!Ref.Qualifier.empty()) Ref.Text += "\"" + Ref.Qualifier + "\"";
  return true;
}

TMatch MatchKey(const TReference &Ref, const TEntryKey &Key) {
  if (Ref.Kind != REF_INT || Key.IntNo != Ref.Key.IntNo) return MATCH_NONE;
  int Shared = 0;
  for (int I = 0; I < Ref.Key.Count; ++I) {
    const TRegister *R = Key.Find(Ref.Key.Regs[I].Name);
    if (R == nullptr) continue;
    if (R->Value != Ref.Key.Regs[I].Value) return MATCH_NONE;
    ++Shared;
  }
  if (Shared == Ref.Key.Count) {
    if (Key.Count == Shared) return MATCH_EXACT;
    return MATCH_MORE;
  }
  // It must name the reference's first register (a half of it, for a pair).
  const std::string &First = Ref.FirstReg;
  if (IsPair(First.c_str())) {
    char High[3] = {First[0], 'H', '\0'}, Low[3] = {First[0], 'L', '\0'};
    if (Key.Find(High) != nullptr || Key.Find(Low) != nullptr) return MATCH_INEXACT;
  } else if (!First.empty() && Key.Find(First.c_str()) != nullptr) {
    return MATCH_INEXACT;
  }
  return MATCH_NONE;
}

bool TextHolds(const char *Title, const std::string &Text) {
  std::size_t Len = std::strlen(Title);
  if (Text.size() > Len) return false;
  for (std::size_t Start = 0; Start + Text.size() <= Len; ++Start) {
    std::size_t I = 0;
    while (I < Text.size() && Upper(Title[Start + I]) == Upper(Text[I])) ++I;
    if (I == Text.size()) return true;
  }
  return false;
}

namespace {

bool IsWordChar(char C) {
  unsigned char U = static_cast<unsigned char>(C);
  return (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U >= 0x80;
}

}  // namespace

std::vector<std::string> SearchWords(const std::string &Query) {
  std::vector<std::string> Words;
  std::string Word;
  for (char C : Query + " ") {
    if (C == ' ' || C == '\t') {
      if (!Word.empty()) Words.push_back(Word);
      Word.clear();
    } else {
      Word.push_back(C);
    }
  }
  return Words;
}

bool WordsBeginWords(const char *Text, const std::vector<std::string> &Words) {
  std::size_t Len = std::strlen(Text);
  for (const std::string &W : Words) {
    if (W.empty()) continue;
    // Where the word's first letter stands, in either case, at a word start.
    char Low = static_cast<char>(W[0] >= 'A' && W[0] <= 'Z' ? W[0] - 'A' + 'a' : W[0]), Up = Upper(W[0]);
    bool Found = false;
    for (std::size_t Start = 0; !Found && Start + W.size() <= Len; ++Start) {
      if (Text[Start] != Low && Text[Start] != Up) continue;
      if (Start > 0 && IsWordChar(Text[Start - 1])) continue;
      std::size_t I = 1;
      while (I < W.size() && Upper(Text[Start + I]) == Upper(W[I])) ++I;
      Found = I == W.size();
    }
    if (!Found) return false;
  }
  return true;
}

std::string EntryTitleText(const TIntListIDX &Entry) {
  std::string Title(Entry.Title, strnlen(Entry.Title, sizeof Entry.Title));
  std::size_t Flags = strnlen(Entry.Special, sizeof Entry.Special);
  return Flags == 0 ? Title : std::string(Entry.Special, Flags) + " - " + Title;
}

std::string EntrySearchText(const TIntListIDX &Entry) {
  char Head[16];
  std::snprintf(Head, sizeof Head, "INT %02X - ", Entry.IntNo);
  return Head + EntryTitleText(Entry);
}

void TFilter::SetSearch(const std::string &Text) {
  Search = Text;
  Words = SearchWords(Text);
}

bool TFilter::Accepts(const TIntListIDX &Entry) const {
  if (Category != '\0' && Entry.Category != Category) return false;
  return Words.empty() || WordsBeginWords(EntrySearchText(Entry).c_str(), Words);
}

bool TFilter::Accepts(char EntryCategory, const char *TitleLine) const {
  if (Category != '\0' && EntryCategory != Category) return false;
  return Words.empty() || WordsBeginWords(TitleLine, Words);
}

// ---- The files.

TIntListFiles::~TIntListFiles() {
  for (TStream *S : {Text, Raw, Index})
    if (S != nullptr) StreamClose(S);
}

bool TIntListFiles::Open(const char *ListName, const char *IndexName, std::string &Why, bool *Stale) {
  ListHostName = HostName(ListName);
  IndexHostName = HostName(IndexName);
  bool Mendable = false;
  if (Stale == nullptr) Stale = &Mendable;
  *Stale = false;
  long long ListChanged = 0, IndexSize = 0, IndexChanged = 0;
  if (!FileStamp(ListName, ListSize, ListChanged)) {
    Why = ListTrouble(LIST_MISSING, "interrupt list", ListHostName);
    return false;
  }
  // Only a regular file is read: a device or a FIFO would never end, or
  // never begin.
  if (!FileIsRegular(ListName)) {
    Why = ListTrouble(LIST_NOT_PLAIN, "interrupt list", ListHostName);
    return false;
  }
  if (!FileStamp(IndexName, IndexSize, IndexChanged)) {
    Why = "no index " + IndexHostName + "; run intscan to build it";
    *Stale = true;
    return false;
  }
  if (ListChanged > IndexChanged) {
    Why = std::string("the list is newer than its index") + REBUILD;
    *Stale = true;
    return false;
  }
  Index = StreamOpen(IndexName, "rb");
  byte Head[INTLIST_IDX_HEADER_SIZE];
  if (Index == nullptr || StreamRead(Head, INTLIST_IDX_HEADER_SIZE, Index) != INTLIST_IDX_HEADER_SIZE) {
    if (Index != nullptr && !StreamError(Index) && IndexSize < INTLIST_IDX_HEADER_SIZE) {
      Why = "the index " + IndexHostName + " is damaged" + REBUILD;
      *Stale = true;
    } else {
      Why = "cannot read the index " + IndexHostName;
    }
    return false;
  }
  Entries = IntListIDXCount(Head);
  if (Entries < 0 || IndexSize != IntListIDXOffset(Entries)) {
    Why = "the index " + IndexHostName + " is damaged" + REBUILD;
    *Stale = true;
    return false;
  }
  Text = StreamOpen(ListName, "rt");
  Raw = StreamOpen(ListName, "rb");
  TFileState RawState;
  if (Text == nullptr || Raw == nullptr || !StreamState(Text, Opened) || !StreamState(Raw, RawState)) {
    Why = "cannot read the interrupt list " + ListHostName;
    return false;
  }
  if (!Opened.Regular) {
    Why = ListTrouble(LIST_NOT_PLAIN, "interrupt list", ListHostName);
    return false;
  }
  // Both opens must have found the same file: one put in its place between
  // them is a list that changed.
  if (!SameFileState(Opened, RawState)) {
    Why = CHANGED;
    return false;
  }
  ListSize = Opened.Size;
  return true;
}

bool TIntListFiles::Unchanged() {
  TFileState Now, RawNow;
  return StreamState(Text, Now) && StreamState(Raw, RawNow) && SameFileState(Opened, Now) &&
         SameFileState(Opened, RawNow);
}

bool TIntListFiles::Record(int32 N, TIntListIDX &Entry) {
  byte Bytes[INTLIST_IDX_SIZE];
  if (N < 0 || N >= Entries || StreamSeek(Index, static_cast<long>(IntListIDXOffset(N)), 0) != 0 ||
      StreamRead(Bytes, INTLIST_IDX_SIZE, Index) != INTLIST_IDX_SIZE)
    return false;
  IntListIDXFromBytes(Bytes, Entry);
  EndIntListIDXTexts(Entry);
  return true;
}

TListCheck TIntListFiles::Verify(int32 N, const TIntListIDX &Entry, TFound &Found) {
  if (Entry.Position <= 0 || Entry.Position > ListSize) return LIST_DIFFERS;
  TListCheck C = CheckListEntry(Text, Entry, Found.Separator, Found.TitleStart);
  if (C != LIST_MATCHES) return C;
  Found.Number = N;
  Found.Entry = Entry;
  TakeEntryKey(Found.Separator, Found.Key);
  return C;
}

TListWalk TIntListFiles::Walk(bool EveryEntry) {
  StreamSeek(Text, 0, 0);
  return TListWalk(Text, EveryEntry);
}

namespace {

// Hands the lines of the list from offset From to Line, without their line
// ends and CRs, until Stop says so (it sees each line before it is handed
// over), the end of the list or a byte 26. False on a read failure.
bool ReadLinesFrom(TStream *Raw, long From, const std::function<bool(const std::string &, bool)> &Stop,
                   const std::function<void(const std::string &)> &Line) {
  if (StreamSeek(Raw, From, 0) != 0) return false;
  char Block[16384];
  std::string Current;
  bool First = true;  // the first line may begin inside a line of the list
  for (;;) {
    std::size_t N = StreamRead(Block, sizeof Block, Raw);
    if (N == 0) {
      if (StreamError(Raw)) return false;
      if (!Current.empty() && !Stop(Current, First)) Line(Current);
      return true;
    }
    for (std::size_t I = 0; I < N; ++I) {
      char C = Block[I];
      if (C == '\x1A') {
        if (!Current.empty() && !Stop(Current, First)) Line(Current);
        return true;
      }
      if (C == '\r') continue;
      if (C != '\n') {
        Current.push_back(C);
        continue;
      }
      if (Stop(Current, First)) return true;
      Line(Current);
      Current.clear();
      First = false;
    }
  }
}

}  // namespace

bool TIntListFiles::EntryLines(const TFound &Found, const std::function<void(const std::string &)> &Line) {
  return ReadLinesFrom(
      Raw, Found.TitleStart,
      [](const std::string &L, bool First) { return !First && IsSeparatorLine(L.c_str()); }, Line);
}

namespace {

// The line ends in Data[0, Size), eight bytes at a time: a byte that is
// '\n' becomes zero under the exclusive or, and only a zero byte keeps
// its high bit clear in the sum below.
long long CountLineEnds(const char *Data, std::size_t Size) {
  const unsigned long long Low7 = 0x7F7F7F7F7F7F7F7FULL, Ones = 0x0101010101010101ULL;
  long long Count = 0;
  std::size_t I = 0;
  for (; I + 8 <= Size; I += 8) {
    unsigned long long W;
    std::memcpy(&W, Data + I, 8);
    unsigned long long X = W ^ (Ones * '\n');
    unsigned long long NotZero = ((X & Low7) + Low7) | X | Low7;
    Count += static_cast<long long>((((~NotZero >> 7) & Ones) * Ones) >> 56);
  }
  for (; I < Size; ++I) Count += Data[I] == '\n';
  return Count;
}

}  // namespace

bool TIntListFiles::LineNumbers(const std::vector<long> &At, std::vector<long> &Numbers) {
  Numbers.assign(At.size(), 0);
  std::vector<std::size_t> Order(At.size());
  for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = I;
  std::sort(Order.begin(), Order.end(), [&At](std::size_t A, std::size_t B) { return At[A] < At[B]; });
  if (StreamSeek(Raw, 0, 0) != 0) return false;
  std::vector<char> Block(65536);
  long BlockAt = 0;
  long long Ends = 0;  // the line ends before BlockAt
  std::size_t Next = 0;
  while (Next < Order.size()) {
    std::size_t N = StreamRead(Block.data(), Block.size(), Raw);
    if (N == 0 && StreamError(Raw)) return false;
    long BlockEnd = BlockAt + static_cast<long>(N);
    std::size_t Counted = 0;
    // The places in this block (or past the end of the list: its last line).
    while (Next < Order.size() && (At[Order[Next]] < BlockEnd || N == 0)) {
      std::size_t Upto = At[Order[Next]] < BlockAt ? 0 : std::min(N, static_cast<std::size_t>(At[Order[Next]] - BlockAt));
      if (Upto > Counted) {
        Ends += CountLineEnds(Block.data() + Counted, Upto - Counted);
        Counted = Upto;
      }
      Numbers[Order[Next++]] = static_cast<long>(Ends + 1);
    }
    if (N == 0) break;
    Ends += CountLineEnds(Block.data() + Counted, N - Counted);
    BlockAt = BlockEnd;
  }
  return true;
}

bool TIntListFiles::TableMarkers(const std::vector<long> &Numbers, std::vector<long> &At) {
  At.assign(Numbers.size(), -1);
  std::size_t Left = Numbers.size();
  const std::size_t MarkerLen = std::strlen(INTLIST_TABLE_MARKER) + INTLIST_TABLE_DIGITS + 1;
  if (Left == 0) return true;
  if (StreamSeek(Raw, 0, 0) != 0) return false;
  // Markers are looked for in blocks that overlap by a marker's length.
  std::vector<char> Block(65536);
  long BlockAt = 0;
  std::size_t Kept = 0;
  for (;;) {
    std::size_t N = StreamRead(Block.data() + Kept, Block.size() - Kept, Raw);
    if (N == 0) return !StreamError(Raw);
    std::size_t Have = Kept + N;
    const char *Data = Block.data();
    // The end of the text ends the search there.
    const char *Eof = static_cast<const char *>(std::memchr(Data, '\x1A', Have));
    std::size_t Seen = Eof != nullptr ? static_cast<std::size_t>(Eof - Data) : Have;
    // Each marker's '(' by memchr, then the rest of it.
    for (const char *P = Data; (P = static_cast<const char *>(std::memchr(P, '(', Seen - static_cast<std::size_t>(P - Data)))) != nullptr; ++P) {
      if (static_cast<std::size_t>(Data + Seen - P) < MarkerLen) break;
      if (std::memcmp(P, INTLIST_TABLE_MARKER, std::strlen(INTLIST_TABLE_MARKER)) != 0 ||
          P[MarkerLen - 1] != ')' || !std::all_of(P + MarkerLen - 1 - INTLIST_TABLE_DIGITS, P + MarkerLen - 1, [](char C) { return C >= '0' && C <= '9'; }))
        continue;
      long Number = std::strtol(std::string(P + MarkerLen - 1 - INTLIST_TABLE_DIGITS, INTLIST_TABLE_DIGITS).c_str(), nullptr, 10);
      for (std::size_t I = 0; I < Numbers.size(); ++I)
        if (Numbers[I] == Number && At[I] < 0) {
          At[I] = BlockAt + static_cast<long>(P - Data);
          --Left;
        }
      if (Left == 0) return true;
    }
    if (Eof != nullptr) return true;
    Kept = std::min(Have, MarkerLen - 1);
    std::memmove(Block.data(), Block.data() + Have - Kept, Kept);
    BlockAt += static_cast<long>(Have - Kept);
  }
}

bool TIntListFiles::TableLines(long Number, const std::function<void(const std::string &)> &Line,
                               bool *ReadFailed) {
  bool Failed = false;
  if (ReadFailed == nullptr) ReadFailed = &Failed;
  *ReadFailed = false;
  std::vector<long> Markers;
  if (!TableMarkers({Number}, Markers)) {
    *ReadFailed = true;
    return false;
  }
  long Hit = Markers[0];
  if (Hit < 0) return false;
  long Start = LineStartOfRaw(Hit);
  if (Start < 0) {
    *ReadFailed = true;
    return false;
  }
  // The caption line just before, when it ends in ':'.
  if (Start > 0) {
    long Caption = LineStartOfRaw(Start - 1);
    std::string Before;
    bool Ok = Caption >= 0 && ReadLinesFrom(
                                  Raw, Caption, [](const std::string &, bool First) { return !First; },
                                  [&Before](const std::string &L) { Before = L; });
    if (!Ok) {
      *ReadFailed = true;
      return false;
    }
    if (!Before.empty() && Before.back() == ':') Start = Caption;
  }
  if (!ReadLinesFrom(
          Raw, Start, [](const std::string &L, bool) { return L.empty() || IsSeparatorLine(L.c_str()); }, Line)) {
    *ReadFailed = true;
    return false;
  }
  return true;
}

long TIntListFiles::LineStartOfRaw(long At) {
  char Block[4096];
  long End = At;
  while (End > 0) {
    long From = End > static_cast<long>(sizeof Block) ? End - static_cast<long>(sizeof Block) : 0;
    std::size_t N = static_cast<std::size_t>(End - From);
    if (StreamSeek(Raw, From, 0) != 0 || StreamRead(Block, N, Raw) != N) return -1;
    for (std::size_t I = N; I > 0; --I)
      if (Block[I - 1] == '\n') return From + static_cast<long>(I);
    End = From;
  }
  return 0;
}

// ---- Answers.

namespace {

std::string Message(TListCheck C, const TIntListFiles &Files) {
  if (C == LIST_READ_FAILED) return "cannot read the interrupt list " + Files.ListHost();
  return std::string("the index does not match its list") + REBUILD;
}

// A record that the list does not hold as it says, or a list that cannot
// be read.
TLookupStatus Failed(TListCheck C, const TIntListFiles &Files, std::string &Why) {
  Why = Message(C, Files);
  return C == LIST_READ_FAILED ? LOOKUP_FAILED : LOOKUP_STALE;
}

TLookupStatus Unreadable(TIntListFiles &Files, std::string &Why) {
  Why = "cannot read the index " + Files.IndexHost();
  return LOOKUP_FAILED;
}

}  // namespace

// Verifies records in index order, reading the list once front to back: a
// record near the last one checked is reached by the walk, one far ahead
// by its own place, and the walk goes on from there.
class TIntListFiles::TVerifier {
 public:
  explicit TVerifier(TIntListFiles &Of) : Files(Of), Walk(Of.Walk()) {}
  TListCheck Check(int32 N, const TIntListIDX &Entry, TFound &Found) {
    // Far enough ahead that two reads by place cost less than the walk.
    const long FAR = 64 * 1024;
    long Here = StreamTell(Files.Text);
    TListCheck C;
    if (Entry.Position - Here > FAR) {
      C = Files.Verify(N, Entry, Found);
      if (C == LIST_MATCHES) Walk.Resume(Entry.Position);
      return C;
    }
    C = Walk.Check(Entry, Found.Separator, Found.TitleStart);
    if (C != LIST_MATCHES) return C;
    Found.Number = N;
    Found.Entry = Entry;
    Found.Key = TEntryKey();  // taken only for an entry shown in full
    return C;
  }

 private:
  TIntListFiles &Files;
  TListWalk Walk;
};

namespace {

// Keeps Found as a row of Answer: its number, and its separator's key
// columns when the record does not tell them.
// Keeps the separator columns of Found where its record does not tell them.
void KeepSeparator(TAnswer &Answer, const TFound &Found) {
  char Columns[SEPARATOR_END + 1];
  SeparatorOf(Found.Entry, Columns);
  if (std::strncmp(Columns, Found.Separator, SEPARATOR_END) != 0)
    Answer.Separators.push_back({Found.Number, KeyColumns(Found.Separator)});
}

void KeepRow(TAnswer &Answer, const TFound &Found) {
  KeepSeparator(Answer, Found);
  Answer.Rows.push_back(Found.Number);
}

void KeepFull(TAnswer &Answer, const TFound &Found) {
  KeepSeparator(Answer, Found);
  Answer.Full.push_back(Found.Number);
  Answer.FullTitle.push_back(Found.TitleStart);
}

// Record N of an answer read back: its record, and with WithKey its key
// from the columns the record tells or those kept for it.
bool ReadBack(TIntListFiles &Files, const TAnswer &Answer, int32 N, TFound &Found, bool WithKey = true) {
  if (!Files.Record(N, Found.Entry)) return false;
  Found.Number = N;
  SeparatorOf(Found.Entry, Found.Separator);
  auto Other = std::lower_bound(Answer.Separators.begin(), Answer.Separators.end(), N,
                                [](const std::pair<int32, std::string> &P, int32 V) { return P.first < V; });
  if (Other != Answer.Separators.end() && Other->first == N) {
    std::memcpy(Found.Separator, Other->second.c_str(), Other->second.size() + 1);
    if (WithKey && !TakeEntryKey(Found.Separator, Found.Key)) Found.Key = TEntryKey();
    return true;
  }
  // The separator line's key columns are those the record tells: so is
  // its key.
  if (WithKey) {
    bool Sure = true;
    Found.Key = RecordKey(Found.Entry, Sure);
  }
  return true;
}

}  // namespace

TLookupStatus ChooseEntries(TIntListFiles &Files, const TReference &Ref, const TFilter &Filter, TShow Show,
                            std::vector<TChoice> &Choices, std::vector<int32> &Numbers, std::string &Why,
                            const std::vector<int32> *Among) {
  Choices.clear();
  Numbers.clear();
  TIntListIDX Entry;
  TFound Found;
  // The records of the interrupt, and how they answer. What a record tells
  // of its key is enough, but for an AL without an AH: its separator line
  // is read for that.
  std::vector<TCandidate> Candidates;  // gone once the choice is made: an answer can hold most of the list
  int32 Count = Among != nullptr ? static_cast<int32>(Among->size()) : Files.Count();
  for (int32 I = 0; I < Count; ++I) {
    int32 N = Among != nullptr ? (*Among)[static_cast<std::size_t>(I)] : I;
    if (!Files.Record(N, Entry)) return Unreadable(Files, Why);
    if (Entry.IntNo != Ref.Key.IntNo || !Filter.Accepts(Entry)) continue;
    bool Sure = true;
    TEntryKey Key = RecordKey(Entry, Sure);
    if (!Sure) {
      TListCheck C = Files.Verify(N, Entry, Found);
      if (C != LIST_MATCHES) return Failed(C, Files, Why);
      Key = Found.Key;
    }
    TMatch M = MatchKey(Ref, Key);
    if (M == MATCH_NONE) continue;
    Candidates.push_back(
        {Numbers.size(), M, !Ref.Qualifier.empty() && TextHolds(EntryTitleText(Entry).c_str(), Ref.Qualifier)});
    Numbers.push_back(N);
  }
  Choices = ChooseAnswer(Candidates, !Ref.Qualifier.empty(), Show);
  return LOOKUP_FOUND;
}

TLookupStatus FindEntries(TIntListFiles &Files, const TReference *Ref, const TFilter &Filter, TShow Show,
                          TAnswer &Answer, std::string &Why) {
  Answer = TAnswer();
  TIntListIDX Entry;
  TFound Found;
  if (Ref == nullptr) {
    // Every entry that Filter accepts. The walk goes through the whole list
    // and checks every record against it in turn, so that a list that holds
    // an entry its index has not is told, not answered from.
    TListWalk Walk = Files.Walk(true);
    // Room for every record at once: growing by doubling would hold the
    // numbers twice over, for a moment, on a list of millions of entries.
    std::size_t Records = static_cast<std::size_t>(Files.Count());
    if (Show == SHOW_ALL_FULL) {
      Answer.Full.reserve(Records);
      Answer.FullTitle.reserve(Records);
    } else {
      Answer.Rows.reserve(Records);
    }
    for (int32 N = 0; N < Files.Count(); ++N) {
      if (!Files.Record(N, Entry)) return Unreadable(Files, Why);
      TListCheck C = Walk.Check(Entry, Found.Separator, Found.TitleStart);
      if (C != LIST_MATCHES) return Failed(C, Files, Why);
      if (!Filter.Accepts(Entry)) continue;
      Found.Number = N;
      Found.Entry = Entry;
      if (Show == SHOW_ALL_FULL) {
        KeepFull(Answer, Found);
      } else {
        KeepRow(Answer, Found);
      }
    }
    TListCheck C = Walk.Finish();
    if (C != LIST_MATCHES) return Failed(C, Files, Why);
    return Answer.Full.empty() && Answer.Rows.empty() ? LOOKUP_NOTHING : LOOKUP_FOUND;
  }

  std::vector<int32> Numbers;
  std::vector<TChoice> Choices;
  TLookupStatus S = ChooseEntries(Files, *Ref, Filter, Show, Choices, Numbers, Why);
  if (S != LOOKUP_FOUND) return S;
  if (Choices.empty()) return LOOKUP_NOTHING;
  // Every record used is verified before anything is shown, in index order
  // (the order of the choices).
  TIntListFiles::TVerifier Verifier(Files);
  for (const TChoice &Choice : Choices) {
    int32 N = Numbers[Choice.Item];
    if (!Files.Record(N, Entry)) return Unreadable(Files, Why);
    TListCheck C = Verifier.Check(N, Entry, Found);
    if (C != LIST_MATCHES) return Failed(C, Files, Why);
    if (Choice.Full) {
      KeepFull(Answer, Found);
      Answer.FullWhy.push_back(Choice.Why);
    } else {
      KeepRow(Answer, Found);
      Answer.RowWhy.push_back(Choice.Why);
    }
  }
  return LOOKUP_FOUND;
}

bool AnswerFull(TIntListFiles &Files, const TAnswer &Answer, std::size_t I, TFound &Found) {
  if (I >= Answer.Full.size() || !ReadBack(Files, Answer, Answer.Full[I], Found)) return false;
  Found.TitleStart = Answer.FullTitle[I];
  return true;
}

bool AnswerRow(TIntListFiles &Files, const TAnswer &Answer, std::size_t I, TFound &Found, bool WithKey) {
  if (I >= Answer.Rows.size() || !ReadBack(Files, Answer, Answer.Rows[I], Found, WithKey)) return false;
  Found.TitleStart = -1;
  return true;
}

void EntryRow(const TFound &Found, std::string &Row) {
  // The index's own description of the key (the record's fields are those
  // of its separator line: it was verified against it)...
  char Text[DESCRIPTION_SIZE + 3 + sizeof Found.Entry.Special + 3 + sizeof Found.Entry.Title];
  BuildIntListIDXDescription(Found.Entry, Text);
  std::size_t Len = std::strlen(Text);
  // ...and what a record cannot tell: an AL without an AH.
  const char *S = Found.Separator;
  if (Found.Entry.FstNumber[0] == '\0' && strnlen(S, SEPARATOR_END) >= SEPARATOR_AL + 2 && AllHex(S + SEPARATOR_AL, 2)) {
    std::memcpy(Text + 9, "AL=  ", 5);
    std::memcpy(Text + 14, S + SEPARATOR_AL, 2);
    Text[16] = ' ';
  }
  auto Put = [&Text, &Len](const char *From, std::size_t N) {
    std::memcpy(Text + Len, From, N);
    Len += N;
  };
  Put(" - ", 3);
  std::size_t Special = strnlen(Found.Entry.Special, sizeof Found.Entry.Special - 1);
  if (Special > 0) {
    Put(Found.Entry.Special, Special);
    Put(" - ", 3);
  }
  Put(Found.Entry.Title, strnlen(Found.Entry.Title, sizeof Found.Entry.Title - 1));
  Row.assign(Text, Len);
}

std::string EntryRow(const TFound &Found) {
  std::string Row;
  EntryRow(Found, Row);
  return Row;
}

std::string NothingFound(const TReference *Ref, const std::string &Search) {
  if (Ref != nullptr) return "no entry for " + CutForMessage(Ref->Text);
  if (!Search.empty()) return "no entry whose title holds " + CutForMessage(Search);
  return "no entry";
}

std::string CutForMessage(const std::string &Text, std::size_t Max) {
  if (Text.size() <= Max) return Text;
  return Text.substr(0, Max > 3 ? Max - 3 : 0) + "...";
}

std::vector<TChoice> ChooseAnswer(const std::vector<TCandidate> &Candidates, bool Qualified, TShow Show) {
  // No copies of the candidates: an answer can hold most of a long list.
  // What the reference covers: the exact matches and those with more
  // registers; without an exact match, every match.
  bool AnyExact = std::any_of(Candidates.begin(), Candidates.end(),
                              [](const TCandidate &C) { return C.Match == MATCH_EXACT; });
  auto Covered = [AnyExact](const TCandidate &C) {
    return C.Match == MATCH_EXACT || C.Match == MATCH_MORE || (!AnyExact && C.Match == MATCH_INEXACT);
  };
  // A qualifier chooses first: the covered entries whose title holds it.
  bool ByQualifier = Qualified && std::any_of(Candidates.begin(), Candidates.end(),
                                              [&](const TCandidate &C) { return Covered(C) && C.Holds; });
  auto Chosen = [&](const TCandidate &C) { return Covered(C) && (!ByQualifier || C.Holds); };
  // The exact ones in full; without one, a single entry in full. The
  // candidates come in list order, and so do the choices.
  std::size_t Count = static_cast<std::size_t>(std::count_if(Candidates.begin(), Candidates.end(), Chosen));
  bool Exact = std::any_of(Candidates.begin(), Candidates.end(),
                           [&](const TCandidate &C) { return Chosen(C) && C.Match == MATCH_EXACT; });
  bool Single = Count == 1;
  std::vector<TChoice> Choices;
  Choices.reserve(Count);
  for (const TCandidate &C : Candidates) {
    if (!Chosen(C)) continue;
    bool Full = Exact ? C.Match == MATCH_EXACT : Single;
    TReason Why = !Full ? REASON_COVERED : ByQualifier ? REASON_QUALIFIER : Exact ? REASON_EXACT : REASON_ONLY;
    Choices.push_back({C.Item, Show == SHOW_BY_RULE ? Full : Show == SHOW_ALL_FULL, Why});
  }
  return Choices;
}

std::size_t LeadOf(const std::vector<TChoice> &Choices) {
  for (const TChoice &C : Choices)
    if (C.Full) return C.Item;
  return Choices.empty() ? static_cast<std::size_t>(-1) : Choices.front().Item;
}
