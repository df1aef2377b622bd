// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// The calls the Windows half makes for files, folders and the console, one
// line each (see PLATFORM/SYSTABLE.H). To add one: a line here, and its uses
// call SysName(...) instead of the system; a test finds it by its "name".
#ifndef PLATFORM_WIN32_SYSCALLS_H
#define PLATFORM_WIN32_SYSCALLS_H

#include <windows.h>
#include <winternl.h>

// ntdll's calls, found at their first use (no import library needed); a
// system without one answers STATUS_NOT_IMPLEMENTED.
inline FARPROC NtdllProc(const char *Name) {
  HMODULE Module = GetModuleHandleW(L"ntdll.dll");
  return Module != nullptr ? GetProcAddress(Module, Name) : nullptr;
}

const NTSTATUS NTDLL_NOT_IMPLEMENTED = static_cast<NTSTATUS>(0xC0000002);

inline NTSTATUS NTAPI NtdllOpenFile(PHANDLE File, ACCESS_MASK Access, POBJECT_ATTRIBUTES Attributes,
                                    PIO_STATUS_BLOCK Io, ULONG Share, ULONG Options) {
  typedef NTSTATUS(NTAPI * TCall)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, ULONG, ULONG);
  static const TCall Call = reinterpret_cast<TCall>(reinterpret_cast<void *>(NtdllProc("NtOpenFile")));
  return Call != nullptr ? Call(File, Access, Attributes, Io, Share, Options) : NTDLL_NOT_IMPLEMENTED;
}

inline NTSTATUS NTAPI NtdllQueryDirectoryFile(HANDLE Dir, HANDLE Event, PIO_APC_ROUTINE Apc, PVOID ApcContext,
                                              PIO_STATUS_BLOCK Io, PVOID Buffer, ULONG Size,
                                              FILE_INFORMATION_CLASS Class, BOOLEAN Single, PUNICODE_STRING Mask,
                                              BOOLEAN Restart) {
  typedef NTSTATUS(NTAPI * TCall)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                  FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);
  static const TCall Call = reinterpret_cast<TCall>(reinterpret_cast<void *>(NtdllProc("NtQueryDirectoryFile")));
  return Call != nullptr ? Call(Dir, Event, Apc, ApcContext, Io, Buffer, Size, Class, Single, Mask, Restart)
                         : NTDLL_NOT_IMPLEMENTED;
}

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
  X(GetFileInformationByHandleEx, "GetFileInformationByHandleEx", BOOL,                                     \
    (HANDLE File, FILE_INFO_BY_HANDLE_CLASS Class, LPVOID Info, DWORD Size),                                \
    GetFileInformationByHandleEx(File, Class, Info, Size))                                                  \
  X(GetFileType, "GetFileType", DWORD, (HANDLE File), GetFileType(File))                                    \
  X(GetFileAttributesW, "GetFileAttributesW", DWORD, (LPCWSTR Name), GetFileAttributesW(Name))              \
  X(SetFileAttributesW, "SetFileAttributesW", BOOL, (LPCWSTR Name, DWORD Attributes),                     \
    SetFileAttributesW(Name, Attributes))                                                                   \
  X(GetFileAttributesExW, "GetFileAttributesExW", BOOL, (LPCWSTR Name, GET_FILEEX_INFO_LEVELS Level, LPVOID Info), \
    GetFileAttributesExW(Name, Level, Info))                                                                \
  X(DeleteFileW, "DeleteFileW", BOOL, (LPCWSTR Name), DeleteFileW(Name))                                    \
  X(SetFileInformationByHandle, "SetFileInformationByHandle", BOOL,                                         \
    (HANDLE File, FILE_INFO_BY_HANDLE_CLASS Class, LPVOID Information, DWORD Size),                         \
    SetFileInformationByHandle(File, Class, Information, Size))                                             \
  X(GetFinalPathNameByHandleW, "GetFinalPathNameByHandleW", DWORD,                                          \
    (HANDLE File, LPWSTR Path, DWORD Size, DWORD Flags), GetFinalPathNameByHandleW(File, Path, Size, Flags)) \
  X(NtOpenFile, "NtOpenFile", NTSTATUS,                                                                     \
    (PHANDLE File, ACCESS_MASK Access, POBJECT_ATTRIBUTES Attributes, PIO_STATUS_BLOCK Io, ULONG Share,      \
     ULONG Options),                                                                                        \
    NtdllOpenFile(File, Access, Attributes, Io, Share, Options))                                            \
  X(NtQueryDirectoryFile, "NtQueryDirectoryFile", NTSTATUS,                                                 \
    (HANDLE Dir, HANDLE Event, PIO_APC_ROUTINE Apc, PVOID ApcContext, PIO_STATUS_BLOCK Io, PVOID Buffer,     \
     ULONG Size, FILE_INFORMATION_CLASS Class, BOOLEAN Single, PUNICODE_STRING Mask, BOOLEAN Restart),       \
    NtdllQueryDirectoryFile(Dir, Event, Apc, ApcContext, Io, Buffer, Size, Class, Single, Mask, Restart))   \
  X(GetCurrentDirectoryW, "GetCurrentDirectoryW", DWORD, (DWORD Size, LPWSTR Buffer),                       \
    GetCurrentDirectoryW(Size, Buffer))                                                                     \
  X(GetWindowsDirectoryW, "GetWindowsDirectoryW", UINT, (LPWSTR Buffer, UINT Size),                         \
    GetWindowsDirectoryW(Buffer, Size))                                                                     \
  X(CreateDirectoryW, "CreateDirectoryW", BOOL, (LPCWSTR Name, LPSECURITY_ATTRIBUTES Security),            \
    CreateDirectoryW(Name, Security))                                                                       \
  X(RemoveDirectoryW, "RemoveDirectoryW", BOOL, (LPCWSTR Name), RemoveDirectoryW(Name))                     \
  X(FindFirstFileW, "FindFirstFileW", HANDLE, (LPCWSTR Pattern, LPWIN32_FIND_DATAW Data),                  \
    FindFirstFileW(Pattern, Data))                                                                          \
  X(FindNextFileW, "FindNextFileW", BOOL, (HANDLE Find, LPWIN32_FIND_DATAW Data), FindNextFileW(Find, Data)) \
  X(FindClose, "FindClose", BOOL, (HANDLE Find), FindClose(Find))                                           \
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
