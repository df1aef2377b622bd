// The system calls of the platform layer, kept in one table per system: each
// entry has the call's name, the system's own function and the function in
// use. The platform's files call through the table, so a test can put a
// replacement in the place of any call (a failing device, a lock held by
// someone else) on every system, and put the system's own back.
#ifndef PLATFORM_SYSCALL_H
#define PLATFORM_SYSCALL_H

// Any function; the table knows each entry's real type.
typedef void (*TSysCall)();

struct TSysCallEntry {
  const char *Name;   // the system's name of the call: "read", "CreateFileW"
  TSysCall Current;   // the function in use
  TSysCall Default;   // the system's own
};

// Puts Call in the place of the call Name; a null Call puts the system's own
// back. Call must have the type of the system's function. False, and nothing
// changed, when the table has no call of that name.
bool SysCallSet(const char *Name, TSysCall Call);

// The function in use for Name; null when the table has no call of that name.
TSysCall SysCallGet(const char *Name);

// The system's own function for Name; null when there is none of that name.
TSysCall SysCallDefault(const char *Name);

// The name of the call after Name in the table (the first for a null Name);
// null after the last.
const char *SysCallNext(const char *Name);

// Puts the system's own function back in every entry.
void SysCallResetAll();

#endif
