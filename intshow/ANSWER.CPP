#include "ANSWER.H"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "TOOLBOX/INTLIST/COMPANIONLOOKUP.H"

namespace {

// The lines of an answer, a part (an entry in full, a row...) at a time:
// hashed, and held while the answer is short. In the second reading of a
// long answer each part is checked against its hash of the first before
// it is handed on. The lines are kept end to end in one buffer, with their
// lengths: an answer of many short rows costs no allocation per line.
class TParts {
 public:
  explicit TParts(std::size_t HeldBytes) : Limit(HeldBytes) {}
  void Line(const char *Text, std::size_t Len) {
    Mix(std::hash<std::string_view>()(std::string_view(Text, Len)));
    Unhashed(Text, Len);
  }
  void Line(const std::string &L) { Line(L.data(), L.size()); }
  // What a part is made from, when that tells its lines (a row: its
  // record), in place of the lines themselves.
  void Mix(std::size_t Of) { Hash = (Hash ^ Of) * 1099511628211ull; }
  // A line of the part that Mix has told.
  void Unhashed(const std::string &L) { Unhashed(L.data(), L.size()); }
  void Unhashed(const char *Text, std::size_t Len) {
    Part.append(Text, Len);
    PartLengths.push_back(Len);
  }
  // True while the lines are wanted: in the first reading as long as the
  // answer may be held, in the second always.
  bool WantsLines() const { return Out != nullptr || WasHeld(); }
  // The end of a part: false in the second reading when it is not what it was.
  bool End() {
    bool Same = true;
    if (Out != nullptr) {
      Same = Next < Hashes.size() && Hashes[Next] == Hash;
      ++Next;
      if (Same) HandOn(Part, PartLengths, *Out);
    } else {
      Hashes.push_back(Hash);
      Bytes += Part.size() + PartLengths.size();
      if (Bytes <= Limit) {
        // Room for all that is ever held, taken once: the memory is the
        // system's until it is written.
        if (Held.capacity() < Limit && Limit <= Held.max_size()) Held.reserve(Limit);
        Held += Part;
        HeldLengths.insert(HeldLengths.end(), PartLengths.begin(), PartLengths.end());
      } else if (!Held.empty()) {
        DropHeld();
      }
    }
    Part.clear();
    PartLengths.clear();
    Hash = 14695981039346656037ull;
    return Same;
  }
  bool WasHeld() const { return Bytes <= Limit; }
  // The first reading will hand over Count parts of at least Least bytes:
  // room for their hashes at once (see FindEntries), and an answer longer
  // than is held is not begun in memory (its lines are made in the second
  // reading only; should it have fitted after all, that reading costs what
  // reading the index again costs).
  void Expect(std::size_t Count, std::size_t Least) {
    Hashes.reserve(Count);
    if (Least > Limit) Bytes = Limit + 1;
  }
  // The answer held, to Out.
  void HandOnHeld(const std::function<void(const std::string &)> &To) { HandOn(Held, HeldLengths, To); }
  void DropHeld() {
    std::string().swap(Held);
    std::vector<std::size_t>().swap(HeldLengths);
  }

  // The second reading, handing the parts to Out.
  void Again(const std::function<void(const std::string &)> *To) {
    Out = To;
    Next = 0;
  }

 private:
  void HandOn(const std::string &Text, const std::vector<std::size_t> &Lengths,
              const std::function<void(const std::string &)> &To) {
    std::size_t At = 0;
    for (std::size_t Len : Lengths) {
      One.assign(Text, At, Len);
      At += Len;
      To(One);
    }
  }
  const std::function<void(const std::string &)> *Out = nullptr;
  std::string Part, Held, One;
  std::vector<std::size_t> PartLengths, HeldLengths;
  std::vector<unsigned long long> Hashes;
  unsigned long long Hash = 14695981039346656037ull;
  std::size_t Limit, Bytes = 0, Next = 0;
};

// A hash of all the fields of a record, eight bytes at a time: it tells a
// record that changed between two readings, it need not stand up to one
// made to look the same.
std::size_t RecordHash(const TIntListIDX &Entry) {
  static_assert(offsetof(TIntListIDX, Title) + sizeof Entry.Title == INTLIST_IDX_SIZE,
                "the fields of a record lie end to end");
  const unsigned char *P = reinterpret_cast<const unsigned char *>(&Entry);
  std::uint64_t H = 0x9E3779B97F4A7C15ull;
  std::size_t I = 0;
  for (; I + 8 <= static_cast<std::size_t>(INTLIST_IDX_SIZE); I += 8) {
    std::uint64_t Word;
    std::memcpy(&Word, P + I, 8);
    H = (H ^ Word) * 0xFF51AFD7ED558CCDull;
    H ^= H >> 29;
  }
  for (; I < static_cast<std::size_t>(INTLIST_IDX_SIZE); ++I) H = (H ^ P[I]) * 0x100000001B3ull;
  return static_cast<std::size_t>(H ^ (H >> 32));
}

// The answer through the index, part by part into Parts: the entries that
// FindEntries chooses into Answer and the lines of a search's companion
// entries into CompanionLines, or with Again those the first reading left
// there. Changed is set, and the result is of no use, when the
// list changed while it was read.
TLookupStatus ReadAnswer(const TQuery &Q, TIntListFiles &Files, TAnswer &Answer, bool Again, TParts &Parts,
                         std::vector<std::string> &CompanionLines, std::string &Why, bool &Changed) {
  Changed = false;
  auto Keep = [&Parts](const std::string &L) { Parts.Line(L); };
  if (Q.HaveRef && Q.Ref.Kind == REF_TABLE) {
    bool ReadFailed = false;
    if (!Files.TableLines(Q.Ref.Table, Keep, &ReadFailed)) {
      Changed = !Files.Unchanged();
      if (ReadFailed) {
        Why = "cannot read the interrupt list " + Files.ListHost();
        return LOOKUP_FAILED;
      }
      Why = "no table " + Q.Ref.Text;
      return LOOKUP_NOTHING;
    }
    Changed = !Parts.End() || !Files.Unchanged();
    return LOOKUP_FOUND;
  }
  TLookupStatus S = LOOKUP_FOUND;
  if (!Again) {
    S = FindEntries(Files, Q.HaveRef ? &Q.Ref : nullptr, Q.Filter, Q.Show, Answer, Why);
    if (S != LOOKUP_FOUND && !Files.Unchanged()) {
      Changed = true;
      return LOOKUP_FAILED;
    }
    if (S == LOOKUP_STALE || S == LOOKUP_FAILED) return LOOKUP_FAILED;
    // A row holds its key's columns, " - " and the title: the rows of the
    // real list take 76 bytes on the average.
    Parts.Expect(Answer.Full.size() + Answer.Rows.size() + 2, Answer.Rows.size() * 60);
    // A search looks in the companion lists too, after the interrupt list
    // (once: the second reading hands on the lines of the first).
    if (!Q.HaveRef && !Q.Filter.Words.empty()) {
      std::string CompanionWhy;
      TLookupStatus C = SearchCompanions(Q.Filter, Q.Show, CompanionLines, CompanionWhy);
      if (C == LOOKUP_FAILED) {
        Why = CompanionWhy;
        return LOOKUP_FAILED;
      }
      if (C == LOOKUP_FOUND && S == LOOKUP_NOTHING) S = LOOKUP_FOUND;
    }
  }
  if (S == LOOKUP_NOTHING) {
    Why = NothingFound(Q.HaveRef ? &Q.Ref : nullptr, Q.Search);
    return LOOKUP_NOTHING;
  }
  auto Unreadable = [&](const std::string &Message) {
    Changed = !Files.Unchanged();
    Why = Message;
    return LOOKUP_FAILED;
  };
  // A part of the second reading that is not what the first one verified.
  auto Differs = [&Changed] {
    Changed = true;
    return LOOKUP_FAILED;
  };
  TFound F;
  std::string Row;
  for (std::size_t I = 0; I < Answer.Full.size(); ++I) {
    if (I > 0) Parts.Line("");
    if (!AnswerFull(Files, Answer, I, F)) return Unreadable("cannot read the index " + Files.IndexHost());
    EntryRow(F, Row);
    Parts.Line(Row);
    if (!Files.EntryLines(F, Keep)) return Unreadable("cannot read the interrupt list " + Files.ListHost());
    if (!Parts.End()) return Differs();
  }
  if (!Answer.Full.empty() && !Answer.Rows.empty()) Parts.Line("");
  for (std::size_t I = 0; I < Answer.Rows.size(); ++I) {
    // A row is made from its record alone (and the separator columns the
    // answer keeps): the record is what the two readings compare, and the
    // row is made only where it is wanted.
    bool Wanted = Parts.WantsLines();
    bool Read = Wanted ? AnswerRow(Files, Answer, I, F, false) : Files.Record(Answer.Rows[I], F.Entry);
    if (!Read) return Unreadable("cannot read the index " + Files.IndexHost());
    Parts.Mix(RecordHash(F.Entry));
    if (Wanted) {
      EntryRow(F, Row);
      Parts.Unhashed(Row);
    }
    if (!Parts.End()) return Differs();
  }
  if (!CompanionLines.empty() && (!Answer.Full.empty() || !Answer.Rows.empty()) && Q.Show == SHOW_ALL_FULL)
    Parts.Line("");
  for (const std::string &L : CompanionLines) Parts.Line(L);
  if (!Parts.End()) return Differs();
  Changed = !Files.Unchanged();
  return LOOKUP_FOUND;
}

}  // namespace

TLookupStatus AnswerQuery(const TQuery &Q, const char *ListName, const char *IndexName,
                          const std::function<void(const std::string &)> &Line, std::string &Why,
                          std::size_t HeldBytes) {
  if (!Q.Companion.empty()) {
    // Read from the list as it is now, whole, by the companion reader.
    std::vector<std::string> Lines;
    TLookupStatus S = FindCompanion(Q.Companion, Q.Filter, Q.Show, Lines, Why);
    if (S != LOOKUP_FOUND) return S == LOOKUP_NOTHING ? S : LOOKUP_FAILED;
    for (const std::string &L : Lines) Line(L);
    return LOOKUP_FOUND;
  }
  // The answer is read whole from one version of the list before any of it
  // is handed on; a list changed while it was read is read again. A long
  // one is not held: its parts are read again, each handed on once it is
  // seen to be what the first reading verified.
  for (int Try = 0; Try < 3; ++Try) {
    TIntListFiles Files;
    if (!Files.Open(ListName, IndexName, Why)) {
      if (Why == CHANGED) continue;
      return LOOKUP_FAILED;
    }
    TParts Parts(HeldBytes);
    TAnswer Answer;
    std::vector<std::string> CompanionLines;
    bool Changed = false;
    TLookupStatus S = ReadAnswer(Q, Files, Answer, false, Parts, CompanionLines, Why, Changed);
    if (Changed) continue;
    if (S != LOOKUP_FOUND) return S;
    if (Parts.WasHeld()) {
      Parts.HandOnHeld(Line);
      return LOOKUP_FOUND;
    }
    Parts.DropHeld();
    // The second reading takes the entries the first one chose and verified.
    Parts.Again(&Line);
    S = ReadAnswer(Q, Files, Answer, true, Parts, CompanionLines, Why, Changed);
    if (S != LOOKUP_FOUND || Changed) break;
    return LOOKUP_FOUND;
  }
  Why = CHANGED;
  return LOOKUP_FAILED;
}
