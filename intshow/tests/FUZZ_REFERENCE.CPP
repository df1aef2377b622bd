// libFuzzer target: any bytes as a reference. What the parser takes, it
// writes back the list's way (Ref.Text), and that text must read back to
// the same reference; a reference's own key answers it exactly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TOOLBOX/INTLIST/LOOKUP.H"

namespace {

bool SameKey(const TEntryKey &A, const TEntryKey &B) {
  if (A.IntNo != B.IntNo || A.Count != B.Count) return false;
  for (int I = 0; I < A.Count; ++I)
    if (std::strcmp(A.Regs[I].Name, B.Regs[I].Name) != 0 || A.Regs[I].Value != B.Regs[I].Value) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  std::string Text(reinterpret_cast<const char *>(Data), Size);
  TReference Ref;
  if (!ParseReference(Text, Ref)) return 0;
  if (Ref.Text.empty()) std::abort();
  TReference Again;
  if (!ParseReference(Ref.Text, Again)) std::abort();
  if (Again.Kind != Ref.Kind || Again.Text != Ref.Text || Again.Qualifier != Ref.Qualifier) std::abort();
  if (Ref.Kind == REF_TABLE) {
    if (Ref.Table < 0 || Again.Table != Ref.Table) std::abort();
    return 0;
  }
  if (Ref.Key.IntNo < 0 || Ref.Key.IntNo > 0xFF || Ref.Key.Count < 0 || Ref.Key.Count > 8) std::abort();
  if (!SameKey(Ref.Key, Again.Key) || Again.FirstReg != Ref.FirstReg) std::abort();
  if (MatchKey(Ref, Ref.Key) != MATCH_EXACT) std::abort();
  return 0;
}
