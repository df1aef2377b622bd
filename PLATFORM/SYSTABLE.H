// The system's table of calls, for the platform's own files. Each system
// lists its calls once, in SYSCALLS_OF_SYSTEM(X) (POSIX/SYSCALLS.H,
// WIN32/SYSCALLS.H): X(Name, "name", result, (parameters), call of the
// system's function). From that one line come the entry's number
// SYSCALL_Name, its place in the table with the system's own function, and
// SysName(...), which the platform's files call instead of the system.
#ifndef PLATFORM_SYSTABLE_H
#define PLATFORM_SYSTABLE_H

#include "PLATFORM/SYSCALL.H"

#ifdef _WIN32
#include "PLATFORM/WIN32/SYSCALLS.H"
#define SYSCALL_CONVENTION WINAPI  // the convention of the Windows API
#else
#include "PLATFORM/POSIX/SYSCALLS.H"
#define SYSCALL_CONVENTION
#endif

#define SYSCALL_NUMBER(Name, Text, Result, Params, Call) SYSCALL_##Name,
enum TSysCallNo { SYSCALLS_OF_SYSTEM(SYSCALL_NUMBER) SYSCALL_COUNT };
#undef SYSCALL_NUMBER

// The table, made on its first use: a replacement put there before main,
// by an object of another file, is never undone by the table's own start.
TSysCallEntry *SysCallTable();

#define SYSCALL_CALLER(Name, Text, Result, Params, Call)                                       \
  template <typename... TArgs>                                                                 \
  inline Result Sys##Name(TArgs... Args) {                                                     \
    return reinterpret_cast<Result(SYSCALL_CONVENTION *) Params>(SysCallTable()[SYSCALL_##Name].Current)(Args...); \
  }
SYSCALLS_OF_SYSTEM(SYSCALL_CALLER)
#undef SYSCALL_CALLER

#endif
