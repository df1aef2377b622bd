// Test support under Wine: what a Windows program cannot do there itself
// (make a symbolic link, move a folder that another process holds open),
// done by a command of the host's shell.
#ifndef TESTSUPPORT_WIN32_HOST_H
#define TESTSUPPORT_WIN32_HOST_H

#include <windows.h>

#include <string>

#include "PLATFORM/WIN32/WIDE.H"
#include "TESTSUPPORT/RUN.H"

inline bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The host's name of a path of the scratch area ("Z:/x" is "/x").
inline std::string HostPath(const std::string &Path) {
  return Path.size() > 2 && (Path[0] == 'Z' || Path[0] == 'z') && Path[1] == ':' ? Path.substr(2) : Path;
}

// Runs Command with /bin/sh on the host and waits for its end; its exit
// code, or -1 when it could not be run (not under Wine). The command holds
// no double quote, and no backslash before one.
inline int RunOnHost(const std::string &Command) {
  if (!UnderWine()) return -1;
  // Wine starts a host program without a handle to wait on: the command
  // leaves its exit code in a file of its own, made whole by a rename.
  std::string Done = MakeScratchDir("host") + "/done";
  std::string HostDone = HostPath(Done);
  std::wstring Line = Widen("/bin/sh -c \"" + Command + "; echo $? > '" + HostDone + ".new'; mv '" + HostDone +
                            ".new' '" + HostDone + "'\"");
  STARTUPINFOW Start{};
  Start.cb = sizeof Start;
  PROCESS_INFORMATION Info{};
  if (!CreateProcessW(nullptr, &Line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Start, &Info)) return -1;
  if (Info.hProcess != nullptr) CloseHandle(Info.hProcess);
  if (Info.hThread != nullptr) CloseHandle(Info.hThread);
  for (int Wait = 0; Wait < 60000 && !FileExists(Done); Wait += 10) Sleep(10);
  if (!FileExists(Done)) return -1;
  return std::atoi(ReadFile(Done).c_str());
}

#endif
