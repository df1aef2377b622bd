// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// Shared libraries (DLLs) loaded when first needed, from the system's own
// folder only (never the current one).
#include "PLATFORM/LIBRARY.H"

#include <windows.h>

#include "PLATFORM/WIN32/WIDE.H"

void *LibraryLoad(const char *Name) {
  return reinterpret_cast<void *>(LoadLibraryExW(Widen(Name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

void *LibrarySymbol(void *Library, const char *Symbol) {
  if (Library == nullptr) return nullptr;
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(Library), Symbol));
}
