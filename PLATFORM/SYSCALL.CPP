// The table of system calls, made from the system's list of its calls
// (POSIX/SYSCALLS.H, WIN32/SYSCALLS.H): each entry starts with the system's
// own function.
#include "PLATFORM/SYSCALL.H"

#include <cstring>

#include "PLATFORM/SYSTABLE.H"

namespace {

#define SYSCALL_DEFAULT(Name, Text, Result, Params, Call) \
  Result SYSCALL_CONVENTION Default##Name Params { return Call; }
SYSCALLS_OF_SYSTEM(SYSCALL_DEFAULT)
#undef SYSCALL_DEFAULT

}  // namespace

TSysCallEntry *SysCallTable() {
#define SYSCALL_ENTRY(Name, Text, Result, Params, Call) \
  {Text, reinterpret_cast<TSysCall>(Default##Name), reinterpret_cast<TSysCall>(Default##Name)},
  static TSysCallEntry Table[SYSCALL_COUNT] = {SYSCALLS_OF_SYSTEM(SYSCALL_ENTRY)};
#undef SYSCALL_ENTRY
  return Table;
}

namespace {

TSysCallEntry *Find(const char *Name) {
  if (Name == nullptr) return nullptr;
  TSysCallEntry *Table = SysCallTable();
  for (int I = 0; I < SYSCALL_COUNT; ++I)
    if (std::strcmp(Table[I].Name, Name) == 0) return &Table[I];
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
  if (Name == nullptr) return SYSCALL_COUNT > 0 ? SysCallTable()[0].Name : nullptr;
  TSysCallEntry *E = Find(Name);
  if (E == nullptr || E + 1 == SysCallTable() + SYSCALL_COUNT) return nullptr;
  return E[1].Name;
}

void SysCallResetAll() {
  TSysCallEntry *Table = SysCallTable();
  for (int I = 0; I < SYSCALL_COUNT; ++I) Table[I].Current = Table[I].Default;
}
