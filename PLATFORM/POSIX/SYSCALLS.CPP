// The POSIX table of system calls: each entry starts with the system's own.
#include "PLATFORM/SYSTABLE.H"

namespace {

#define SYSCALL_DEFAULT(Name, Text, Result, Params, Call) \
  Result Default##Name Params { return Call; }
SYSCALLS_OF_SYSTEM(SYSCALL_DEFAULT)
#undef SYSCALL_DEFAULT

}  // namespace

#define SYSCALL_ENTRY(Name, Text, Result, Params, Call) \
  {Text, reinterpret_cast<TSysCall>(Default##Name), reinterpret_cast<TSysCall>(Default##Name)},
TSysCallEntry SysCalls[SYSCALL_COUNT] = {SYSCALLS_OF_SYSTEM(SYSCALL_ENTRY)};
#undef SYSCALL_ENTRY
