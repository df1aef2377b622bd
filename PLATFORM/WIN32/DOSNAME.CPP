// DOS names on Windows: drives are real drives, and the file system finds
// a name in any case. A component longer than 8.3 is looked up by its 8.3
// cut first, and a new file is created under its cut, as on DOS.
#include "PLATFORM/DOSNAME.H"

#include <algorithm>
#include <cctype>
#include <vector>
#include <windows.h>

#include "WIDE.H"

namespace {

bool IsSeparator(char C) { return C == '/' || C == '\\'; }

bool Exists(const std::string &Path) {
  return GetFileAttributesW(LongPath(Path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsLongerThan83(const std::string &Component) {
  if (Component == "." || Component == "..") return false;
  std::size_t Dot = Component.find('.');
  std::size_t Base = Dot == std::string::npos ? Component.size() : Dot;
  std::size_t Ext = Dot == std::string::npos ? 0 : Component.size() - Dot - 1;
  return Base > 8 || Ext > 3;
}

std::string Join(const std::string &Dir, const std::string &Name) {
  if (Dir.empty()) return Name;
  if (Dir.back() == '\\' || Dir.back() == ':') return Dir + Name;
  return Dir + "\\" + Name;
}

}  // namespace

std::string DosCut83(const std::string &Component) {
  std::size_t Dot = Component.find('.');
  if (Dot == std::string::npos) return Component.substr(0, 8);
  return Component.substr(0, std::min<std::size_t>(Dot, 8)) + "." + Component.substr(Dot + 1, 3);
}

bool DosNameToHost(const char *Name, bool ForCreate, std::string &Host) {
  const char *Rest = Name;
  std::string Dir;
  if (std::isalpha(static_cast<unsigned char>(Name[0])) && Name[1] == ':') {
    Dir.assign(Name, 2);
    Rest = Name + 2;
    if (IsSeparator(*Rest)) Dir += "\\";
  } else if (IsSeparator(Name[0])) {
    Dir = "\\";
  }
  std::vector<std::string> Components;
  std::string Current;
  bool EndsWithSeparator = false;
  for (const char *P = Rest; *P; ++P) {
    if (IsSeparator(*P)) {
      if (!Current.empty()) Components.push_back(Current);
      Current.clear();
      EndsWithSeparator = true;
    } else {
      Current.push_back(*P);
      EndsWithSeparator = false;
    }
  }
  if (!Current.empty()) Components.push_back(Current);
  for (std::size_t I = 0; I < Components.size(); ++I) {
    const std::string &Component = Components[I];
    bool Last = I + 1 == Components.size();
    if (IsLongerThan83(Component)) {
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
