// The look-ups of the system-call table; the table itself is the system's
// (POSIX/SYSCALLS.CPP, WIN32/SYSCALLS.CPP).
#include "PLATFORM/SYSCALL.H"

#include <cstring>

#include "PLATFORM/SYSTABLE.H"

namespace {

TSysCallEntry *Find(const char *Name) {
  if (Name == nullptr) return nullptr;
  for (int I = 0; I < SYSCALL_COUNT; ++I)
    if (std::strcmp(SysCalls[I].Name, Name) == 0) return &SysCalls[I];
  return nullptr;
}

}  // namespace

bool SysCallSet(const char *Name, TSysCall Call) {
  TSysCallEntry *E = Find(Name);
  if (E == nullptr) return false;
  E->Current = Call != nullptr ? Call : E->Default;
  return true;
}

TSysCall SysCallGet(const char *Name) {
  TSysCallEntry *E = Find(Name);
  return E == nullptr ? nullptr : E->Current;
}

TSysCall SysCallDefault(const char *Name) {
  TSysCallEntry *E = Find(Name);
  return E == nullptr ? nullptr : E->Default;
}

const char *SysCallNext(const char *Name) {
  if (Name == nullptr) return SYSCALL_COUNT > 0 ? SysCalls[0].Name : nullptr;
  TSysCallEntry *E = Find(Name);
  if (E == nullptr || E + 1 == SysCalls + SYSCALL_COUNT) return nullptr;
  return E[1].Name;
}

void SysCallResetAll() {
  for (int I = 0; I < SYSCALL_COUNT; ++I) SysCalls[I].Current = SysCalls[I].Default;
}
