// The Windows fault injector: replacements in the platform's table of
// system calls, installed before main from KARVO_FAULT (see SYSFAULTS.H):
// read, write, fsync, close, rename, lock, and delete; for the directory
// search also list (the listing of a folder so named fails) and attributes
// (the attributes of an entry so named cannot be read through its handle).
// A file is known by the handle its CreateFileW or NtOpenFile gave.
#include <set>
#include <string>
#include <windows.h>
#include <winternl.h>

#include "PLATFORM/SYSCALL.H"
#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/SYSFAULTS.H"

namespace {

std::string Call, Suffix;
std::set<HANDLE> Hit;  // the handles of the files named so

template <typename T>
T Default(const char *Name) {
  return reinterpret_cast<T>(SysCallDefault(Name));
}

bool Fails(const char *What, HANDLE File) { return Call == What && Hit.count(File) != 0; }

BOOL Fail(DWORD Code) {
  SetLastError(Code);
  return FALSE;
}

HANDLE WINAPI Create(LPCWSTR Name, DWORD Access, DWORD Share, LPSECURITY_ATTRIBUTES Security, DWORD Disposition,
                     DWORD Flags, HANDLE Template) {
  HANDLE H = Default<HANDLE(WINAPI *)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)>(
      "CreateFileW")(Name, Access, Share, Security, Disposition, Flags, Template);
  if (H != INVALID_HANDLE_VALUE && FaultNameHits(Narrow(Name), Suffix)) Hit.insert(H);
  return H;
}

BOOL WINAPI Read(HANDLE File, LPVOID Buffer, DWORD Size, LPDWORD Done, LPOVERLAPPED Ov) {
  if (Fails("read", File)) return Fail(ERROR_CRC);
  return Default<BOOL(WINAPI *)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED)>("ReadFile")(File, Buffer, Size, Done, Ov);
}

BOOL WINAPI Write(HANDLE File, LPCVOID Buffer, DWORD Size, LPDWORD Done, LPOVERLAPPED Ov) {
  if (Fails("write", File)) return Fail(ERROR_DISK_FULL);
  return Default<BOOL(WINAPI *)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)>("WriteFile")(File, Buffer, Size, Done,
                                                                                              Ov);
}

BOOL WINAPI Flush(HANDLE File) {
  if (Fails("fsync", File)) return Fail(ERROR_CRC);
  return Default<BOOL(WINAPI *)(HANDLE)>("FlushFileBuffers")(File);
}

BOOL WINAPI Close(HANDLE File) {
  bool Failing = Fails("close", File);
  Hit.erase(File);
  BOOL Result = Default<BOOL(WINAPI *)(HANDLE)>("CloseHandle")(File);  // the handle goes either way
  if (Failing) return Fail(ERROR_CRC);
  return Result;
}

BOOL WINAPI Move(LPCWSTR From, LPCWSTR To, DWORD Flags) {
  if (Call == "rename" && FaultNameHits(Narrow(From), Suffix)) return Fail(ERROR_CRC);
  return Default<BOOL(WINAPI *)(LPCWSTR, LPCWSTR, DWORD)>("MoveFileExW")(From, To, Flags);
}

BOOL WINAPI Replace(LPCWSTR Replaced, LPCWSTR Replacement, LPCWSTR Backup, DWORD Flags, LPVOID Exclude, LPVOID Reserved) {
  if (Call == "rename" && FaultNameHits(Narrow(Replacement), Suffix)) return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  return Default<BOOL(WINAPI *)(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID)>("ReplaceFileW")(
      Replaced, Replacement, Backup, Flags, Exclude, Reserved);
}

BOOL WINAPI Lock(HANDLE File, DWORD Flags, DWORD Reserved, DWORD Low, DWORD High, LPOVERLAPPED Ov) {
  if (Fails("lock", File)) return Fail(ERROR_NOT_SUPPORTED);
  return Default<BOOL(WINAPI *)(HANDLE, DWORD, DWORD, DWORD, DWORD, LPOVERLAPPED)>("LockFileEx")(File, Flags, Reserved,
                                                                                                  Low, High, Ov);
}

// The deletion of a file: by name, or by a handle marked for deletion. The
// table has the calls a platform file makes through it; a call it lacks is
// left alone.
BOOL WINAPI Delete(LPCWSTR Name) {
  if (Call == "delete" && FaultNameHits(Narrow(Name), Suffix)) return Fail(ERROR_ACCESS_DENIED);
  return Default<BOOL(WINAPI *)(LPCWSTR)>("DeleteFileW")(Name);
}

BOOL WINAPI SetInformation(HANDLE File, FILE_INFO_BY_HANDLE_CLASS Class, LPVOID Information, DWORD Size) {
  if (Fails("delete", File) && (Class == FileDispositionInfo || static_cast<int>(Class) == 21 /* FileDispositionInfoEx */))
    return Fail(ERROR_ACCESS_DENIED);
  return Default<BOOL(WINAPI *)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)>("SetFileInformationByHandle")(
      File, Class, Information, Size);
}

// The directory search: an entry opened below a held folder, the folder's
// listing, and the attributes read through an entry's handle.
NTSTATUS NTAPI NtOpen(PHANDLE File, ACCESS_MASK Access, POBJECT_ATTRIBUTES Attributes, PIO_STATUS_BLOCK Io,
                      ULONG Share, ULONG Options) {
  NTSTATUS Status = Default<NTSTATUS(NTAPI *)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, ULONG, ULONG)>(
      "NtOpenFile")(File, Access, Attributes, Io, Share, Options);
  const UNICODE_STRING *Name = Attributes != nullptr ? Attributes->ObjectName : nullptr;
  if (Status >= 0 && Name != nullptr && Name->Buffer != nullptr &&
      FaultNameHits(Narrow(std::wstring(Name->Buffer, Name->Length / sizeof(WCHAR))), Suffix))
    Hit.insert(*File);
  return Status;
}

NTSTATUS NTAPI QueryDirectory(HANDLE Dir, HANDLE Event, PIO_APC_ROUTINE Apc, PVOID ApcContext, PIO_STATUS_BLOCK Io,
                              PVOID Buffer, ULONG Size, FILE_INFORMATION_CLASS Class, BOOLEAN Single,
                              PUNICODE_STRING Mask, BOOLEAN Restart) {
  if (Fails("list", Dir)) return static_cast<NTSTATUS>(0xC0000185);  // STATUS_IO_DEVICE_ERROR
  return Default<NTSTATUS(NTAPI *)(HANDLE, HANDLE, PIO_APC_ROUTINE, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                   FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN)>("NtQueryDirectoryFile")(
      Dir, Event, Apc, ApcContext, Io, Buffer, Size, Class, Single, Mask, Restart);
}

BOOL WINAPI Information(HANDLE File, LPBY_HANDLE_FILE_INFORMATION Info) {
  if (Fails("attributes", File)) return Fail(ERROR_IO_DEVICE);
  return Default<BOOL(WINAPI *)(HANDLE, LPBY_HANDLE_FILE_INFORMATION)>("GetFileInformationByHandle")(File, Info);
}

struct TInstall {
  TInstall() {
    if (!FaultWanted(Call, Suffix)) return;
    SysCallSet("CreateFileW", reinterpret_cast<TSysCall>(Create));
    SysCallSet("ReadFile", reinterpret_cast<TSysCall>(Read));
    SysCallSet("WriteFile", reinterpret_cast<TSysCall>(Write));
    SysCallSet("FlushFileBuffers", reinterpret_cast<TSysCall>(Flush));
    SysCallSet("CloseHandle", reinterpret_cast<TSysCall>(Close));
    SysCallSet("MoveFileExW", reinterpret_cast<TSysCall>(Move));
    SysCallSet("ReplaceFileW", reinterpret_cast<TSysCall>(Replace));
    SysCallSet("LockFileEx", reinterpret_cast<TSysCall>(Lock));
    SysCallSet("DeleteFileW", reinterpret_cast<TSysCall>(Delete));
    SysCallSet("SetFileInformationByHandle", reinterpret_cast<TSysCall>(SetInformation));
    SysCallSet("NtOpenFile", reinterpret_cast<TSysCall>(NtOpen));
    SysCallSet("NtQueryDirectoryFile", reinterpret_cast<TSysCall>(QueryDirectory));
    SysCallSet("GetFileInformationByHandle", reinterpret_cast<TSysCall>(Information));
  }
} Install;

}  // namespace
