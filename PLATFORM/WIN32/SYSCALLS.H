// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// The calls the Windows half makes for files, folders and the console, one
// line each (see PLATFORM/SYSTABLE.H). To add one: a line here, and its uses
// call SysName(...) instead of the system; a test finds it by its "name".
#ifndef PLATFORM_WIN32_SYSCALLS_H
#define PLATFORM_WIN32_SYSCALLS_H

#include <windows.h>

#define SYSCALLS_OF_SYSTEM(X)                                                                               \
  X(CreateFileW, "CreateFileW", HANDLE,                                                                     \
    (LPCWSTR Name, DWORD Access, DWORD Share, LPSECURITY_ATTRIBUTES Security, DWORD Disposition,            \
     DWORD Flags, HANDLE Template),                                                                         \
    CreateFileW(Name, Access, Share, Security, Disposition, Flags, Template))                               \
  X(ReadFile, "ReadFile", BOOL, (HANDLE File, LPVOID Buffer, DWORD Size, LPDWORD Done, LPOVERLAPPED Ov),     \
    ReadFile(File, Buffer, Size, Done, Ov))                                                                 \
  X(WriteFile, "WriteFile", BOOL, (HANDLE File, LPCVOID Buffer, DWORD Size, LPDWORD Done, LPOVERLAPPED Ov),  \
    WriteFile(File, Buffer, Size, Done, Ov))                                                                \
  X(CloseHandle, "CloseHandle", BOOL, (HANDLE File), CloseHandle(File))                                     \
  X(FlushFileBuffers, "FlushFileBuffers", BOOL, (HANDLE File), FlushFileBuffers(File))                      \
  X(SetFilePointerEx, "SetFilePointerEx", BOOL,                                                             \
    (HANDLE File, LARGE_INTEGER To, PLARGE_INTEGER At, DWORD Method), SetFilePointerEx(File, To, At, Method)) \
  X(GetFileSizeEx, "GetFileSizeEx", BOOL, (HANDLE File, PLARGE_INTEGER Size), GetFileSizeEx(File, Size))    \
  X(SetEndOfFile, "SetEndOfFile", BOOL, (HANDLE File), SetEndOfFile(File))                                  \
  X(GetFileInformationByHandle, "GetFileInformationByHandle", BOOL,                                         \
    (HANDLE File, LPBY_HANDLE_FILE_INFORMATION Info), GetFileInformationByHandle(File, Info))               \
  X(GetFileAttributesW, "GetFileAttributesW", DWORD, (LPCWSTR Name), GetFileAttributesW(Name))              \
  X(SetFileAttributesW, "SetFileAttributesW", BOOL, (LPCWSTR Name, DWORD Attributes),                     \
    SetFileAttributesW(Name, Attributes))                                                                   \
  X(GetFileAttributesExW, "GetFileAttributesExW", BOOL, (LPCWSTR Name, GET_FILEEX_INFO_LEVELS Level, LPVOID Info), \
    GetFileAttributesExW(Name, Level, Info))                                                                \
  X(DeleteFileW, "DeleteFileW", BOOL, (LPCWSTR Name), DeleteFileW(Name))                                    \
  X(MoveFileExW, "MoveFileExW", BOOL, (LPCWSTR From, LPCWSTR To, DWORD Flags), MoveFileExW(From, To, Flags)) \
  X(ReplaceFileW, "ReplaceFileW", BOOL,                                                                     \
    (LPCWSTR Replaced, LPCWSTR Replacement, LPCWSTR Backup, DWORD Flags, LPVOID Exclude, LPVOID Reserved),   \
    ReplaceFileW(Replaced, Replacement, Backup, Flags, Exclude, Reserved))                                  \
  X(LockFileEx, "LockFileEx", BOOL,                                                                         \
    (HANDLE File, DWORD Flags, DWORD Reserved, DWORD Low, DWORD High, LPOVERLAPPED Ov),                     \
    LockFileEx(File, Flags, Reserved, Low, High, Ov))                                                       \
  X(UnlockFileEx, "UnlockFileEx", BOOL, (HANDLE File, DWORD Reserved, DWORD Low, DWORD High, LPOVERLAPPED Ov), \
    UnlockFileEx(File, Reserved, Low, High, Ov))                                                            \
  X(GetFullPathNameW, "GetFullPathNameW", DWORD, (LPCWSTR Name, DWORD Size, LPWSTR Buffer, LPWSTR *Part),   \
    GetFullPathNameW(Name, Size, Buffer, Part))                                                             \
  X(GetStdHandle, "GetStdHandle", HANDLE, (DWORD Which), GetStdHandle(Which))                               \
  X(GetConsoleMode, "GetConsoleMode", BOOL, (HANDLE Console, LPDWORD Mode), GetConsoleMode(Console, Mode))  \
  X(SetConsoleMode, "SetConsoleMode", BOOL, (HANDLE Console, DWORD Mode), SetConsoleMode(Console, Mode))    \
  X(WriteConsoleW, "WriteConsoleW", BOOL,                                                                   \
    (HANDLE Console, const VOID *Text, DWORD Size, LPDWORD Done, LPVOID Reserved),                          \
    WriteConsoleW(Console, Text, Size, Done, Reserved))                                                     \
  X(GetConsoleOutputCP, "GetConsoleOutputCP", UINT, (), GetConsoleOutputCP())                               \
  X(SetConsoleCtrlHandler, "SetConsoleCtrlHandler", BOOL, (PHANDLER_ROUTINE Routine, BOOL Add),             \
    SetConsoleCtrlHandler(Routine, Add))                                                                    \
  X(FlushConsoleInputBuffer, "FlushConsoleInputBuffer", BOOL, (HANDLE Console), FlushConsoleInputBuffer(Console))

#endif
