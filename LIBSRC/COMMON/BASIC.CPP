#include "COMMON/BASIC.H"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "COMMON/DEBUG.H"
#include "COMMON/ERROR.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/PROCESS.H"
#include "PLATFORM/STDOUT.H"

char *KarvoPath = nullptr;
char *AppPath = nullptr;
const char *KarvoVer = "2.00a";
byte inPointChar = ',';

namespace {

const char *const Messages[2] = {
    "Environement variable KARVOPATH missing",
    "Path too long for the system areas",
};

// The maker's notice of the banner row: 40 characters, columns 40 to 79.
const char Copyright[] = "Copyright (c) 2026 KARVO Project Authors";
static_assert(sizeof Copyright - 1 == 40, "the notice fills columns 40 to 79");

boolean ErrorMessages(char *Message) {
  if (Error != ERR_NO_KARVOPATH && Error != ERR_PATH_TOO_LONG) return FALSE;
  std::strcpy(Message, Messages[Error - ERR_NO_KARVOPATH]);
  return TRUE;
}

void ToUpper(char *S) {
  for (; *S; ++S)
    if (*S >= 'a' && *S <= 'z') *S = static_cast<char>(*S - 'a' + 'A');
}

void ShowBanner() {
  clrscr();
  textattr(ATTR_BANNER);
  gotoxy(1, 1);
  clreol();
  cprintf("K\xF9" "A\xF9" "R\xF9" "V\xF9" "O  V2.00\xE1");
  gotoxy(40, 1);
  cprintf("%s", Copyright);
  textattr(ATTR_NORMAL);
  gotoxy(1, 4);
}

}  // namespace

bool InitPaths(const char *Arg) {
  AddErrorHandler(ErrorMessages);
  KarvoPath = static_cast<char *>(SafeMAlloc(PATH_BLOCK_SIZE));
  AppPath = static_cast<char *>(SafeMAlloc(PATH_BLOCK_SIZE));
  if (Error != 0) {
    if (ErrorViewer != nullptr) ErrorViewer();
    return false;
  }
  const char *Value = ProcessGetEnv("KARVOPATH");
  if (Value == nullptr || *Value == '\0') {  // an empty value names no folder
    Error = ERR_NO_KARVOPATH;
    if (ErrorViewer != nullptr) ErrorViewer();
    return false;
  }
  // Room is kept for the final '/' of KarvoPath; nothing is ever cut.
  if (std::strlen(Value) > PATH_BLOCK_SIZE - 2 || std::strlen(Arg) > PATH_BLOCK_SIZE - 1) {
    Error = ERR_PATH_TOO_LONG;
    if (ErrorViewer != nullptr) ErrorViewer();
    return false;
  }
  std::strcpy(KarvoPath, Value);
  std::strcpy(AppPath, Arg);
  ToSlash(KarvoPath);
  ToSlash(AppPath);
  std::size_t Len = std::strlen(KarvoPath);
  if (Len == 0 || KarvoPath[Len - 1] != '/') std::strcat(KarvoPath, "/");
  char *LastSlash = std::strrchr(AppPath, '/');
  if (LastSlash != nullptr) LastSlash[1] = '\0';
  else AppPath[0] = '\0';
  ToUpper(KarvoPath);
  ToUpper(AppPath);
  // The folder the user named is taken as it is when it exists so; only
  // the names formed below it go through the DOS rules.
  DosSetExactFolder(KarvoPath, Value);
  return true;
}

void InitBasic(const char *Arg) {
  if (!InitPaths(Arg)) return;
  ShowBanner();
  OutPrintf("%s version. Limited to 640x480 16 colors graphics\n\n", ProcessPlatformName());
  OutPrintf("Paths to system areas : KarvoPath      = ");
  OutWriteHost(KarvoPath);
  OutPrintf("\n                        AppPath        = ");
  OutWriteHost(AppPath);
  OutPrintf("\n");

  Debug("  BASIC...     KarvoPath      = %s\n", KarvoPath);
  Debug("               AppPath        = %s\n", AppPath);
}

void DoneBasic() {
  DosSetExactFolder(nullptr, nullptr);
  SafeFree(&KarvoPath);
  SafeFree(&AppPath);
}

void ToAntiSlash(char *S) {
  for (; *S; ++S)
    if (*S == '/') *S = '\\';
}

void ToSlash(char *S) {
  for (; *S; ++S)
    if (*S == '\\') *S = '/';
}

void GetCurDir(char *S) {
  if (ProcessCurrentDir(S, PATH_BLOCK_SIZE)) ToSlash(S);
}

int16 Random(int16 Max) {
  int32 R = ProcessRandom();
  return static_cast<int16>((R * Max) / 32768);
}

int32 TicksToHundredths(long Ticks) { return static_cast<int32>(static_cast<float>(Ticks) * 100.0f / 18.2); }

int32 GetTime() { return TicksToHundredths(ProcessClockTicks()); }

void Delay(int32 NCentSeconds) {
  int32 Dep = GetTime();
  while (static_cast<int32>(static_cast<word32>(GetTime()) - static_cast<word32>(Dep)) < NCentSeconds) {
  }
}

void RemoveTABS(char *Str, int16 TabLength, int StrSize) {
  if (TabLength < 0 || TabLength > 10 || StrSize < 1) return;
  char TabFill[11] = "          ";
  TabFill[TabLength] = '\0';
  char Buffer[500];
  std::size_t Room = static_cast<std::size_t>(std::min(StrSize, 500));
  for (char *Tab = std::strchr(Str, '\t'); Tab != nullptr; Tab = std::strchr(Str, '\t')) {
    *Tab = '\0';
    // A result that does not fit is cut: each turn still removes one tab.
    std::snprintf(Buffer, Room, "%s%s%s", Str, TabFill, Tab + 1);
    std::memcpy(Str, Buffer, std::strlen(Buffer) + 1);
  }
}
