// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// Shared libraries loaded when first needed.
#include "PLATFORM/LIBRARY.H"

#include <dlfcn.h>

void *LibraryLoad(const char *Name) { return dlopen(Name, RTLD_NOW | RTLD_LOCAL); }

void *LibrarySymbol(void *Library, const char *Symbol) {
  return Library != nullptr ? dlsym(Library, Symbol) : nullptr;
}
