// What DOS names are, the same on every system.
#include <algorithm>

#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/DOSPARTS.H"

std::string DosCut83(const std::string &Component) {
  std::size_t Dot = Component.find('.');
  if (Dot == std::string::npos) return Component.substr(0, 8);
  return Component.substr(0, std::min<std::size_t>(Dot, 8)) + "." + Component.substr(Dot + 1, 3);
}

bool DosLongerThan83(const std::string &Component) {
  if (Component == "." || Component == "..") return false;
  std::size_t Dot = Component.find('.');
  std::size_t Base = Dot == std::string::npos ? Component.size() : Dot;
  std::size_t Ext = Dot == std::string::npos ? 0 : Component.size() - Dot - 1;
  return Base > 8 || Ext > 3;
}

bool DosComponents(const char *Name, std::vector<std::string> &Components) {
  std::string Current;
  bool EndsWithSeparator = false;
  for (const char *P = Name; *P; ++P) {
    if (IsDosSeparator(*P)) {
      if (!Current.empty()) Components.push_back(Current);
      Current.clear();
      EndsWithSeparator = true;
    } else {
      Current.push_back(*P);
      EndsWithSeparator = false;
    }
  }
  if (!Current.empty()) Components.push_back(Current);
  return EndsWithSeparator;
}

namespace {

std::string ExactDos, ExactHost;
unsigned ExactGeneration = 0;

}  // namespace

void DosKeepExactFolder(const char *Dos, const std::string &Host) {
  ++ExactGeneration;
  ExactDos = Dos == nullptr ? std::string() : Dos;
  if (!ExactDos.empty() && !IsDosSeparator(ExactDos.back())) ExactDos.push_back('/');
  ExactHost = Dos == nullptr ? std::string() : Host;
  if (!ExactHost.empty() && !IsDosSeparator(ExactHost.back())) ExactHost.push_back(HOST_SEPARATOR);
}

unsigned DosExactFolderGeneration() { return ExactGeneration; }

bool DosUnderExactFolder(const char *Name, std::string &Host, const char *&Rest) {
  if (ExactDos.empty()) return false;
  // The separators of the name may have been turned into the host's.
  for (std::size_t I = 0; I < ExactDos.size(); ++I) {
    char C = Name[I];
    if (C == '\0') return false;
    if (IsDosSeparator(C) ? !IsDosSeparator(ExactDos[I]) : C != ExactDos[I]) return false;
  }
  Host = ExactHost;
  Rest = Name + ExactDos.size();
  return true;
}
