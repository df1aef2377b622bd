// Windows half: may assume 64-bit Windows Vista or later and its Unicode
// (W) calls, built with MinGW-w64 or another Windows C runtime; escape
// sequences only where the console takes them (Windows 10).
// DOS names on Windows: drives are real drives, and the file system finds
// a name in any case. A component longer than 8.3 is looked up by its 8.3
// cut first, and a new file is created under its cut, as on DOS.
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/DOSPARTS.H"

#include <algorithm>
#include <cctype>
#include <vector>
#include <windows.h>

#include "PLATFORM/SYSTABLE.H"
#include "WIDE.H"

namespace {

bool Exists(const std::string &Path) {
  return SysGetFileAttributesW(LongPath(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Join(const std::string &Dir, const std::string &Name) {
  if (Dir.empty()) return Name;
  if (Dir.back() == '\\' || Dir.back() == ':') return Dir + Name;
  return Dir + "\\" + Name;
}

}  // namespace

bool DosSetExactFolder(const char *Dos, const char *Host) {
  bool Keep = Dos != nullptr && Host != nullptr && *Host != '\0';
  std::string Folder = Keep ? Host : "";
  for (char &C : Folder)
    if (C == '/') C = '\\';
  if (Keep) {
    DWORD Attributes = SysGetFileAttributesW(LongPath(Folder).c_str());
    Keep = Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  DosKeepExactFolder(Keep ? Dos : nullptr, Folder);
  return Keep;
}

bool DosNameToHost(const char *Name, bool ForCreate, std::string &Host) {
  const char *Rest = Name;
  std::string Dir;
  const char *Below = nullptr;
  if (DosUnderExactFolder(Name, Dir, Below)) {
    Rest = Below;  // the folder the user named, as it is
  } else if (std::isalpha(static_cast<unsigned char>(Name[0])) && Name[1] == ':') {
    Dir.assign(Name, 2);
    Rest = Name + 2;
    if (IsDosSeparator(*Rest)) Dir += "\\";
  } else if (IsDosSeparator(Name[0])) {
    Dir = "\\";
  }
  std::vector<std::string> Components;
  bool EndsWithSeparator = DosComponents(Rest, Components);
  for (std::size_t I = 0; I < Components.size(); ++I) {
    const std::string &Component = Components[I];
    bool Last = I + 1 == Components.size();
    if (DosLongerThan83(Component)) {
      std::string Cut = DosCut83(Component);
      if (Exists(Join(Dir, Cut)) || (Last && ForCreate && !Exists(Join(Dir, Component)))) {
        Dir = Join(Dir, Cut);
        continue;
      }
    }
    Dir = Join(Dir, Component);
  }
  if (EndsWithSeparator && !Dir.empty() && Dir.back() != '\\') Dir.push_back('\\');
  Host = Dir.empty() ? "." : Dir;
  return true;
}
