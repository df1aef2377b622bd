// Shared libraries loaded when first needed, so that a program that seldom
// needs one does not pay for loading it on every start.
#ifndef PLATFORM_LIBRARY_H
#define PLATFORM_LIBRARY_H

// The library of that file name (found where the system looks for them),
// or null; a library loaded once stays for the process's life.
void *LibraryLoad(const char *Name);

// The address of Symbol in Library, or null.
void *LibrarySymbol(void *Library, const char *Symbol);

#endif
