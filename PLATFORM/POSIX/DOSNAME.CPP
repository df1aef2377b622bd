// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// DOS names on a POSIX file system: found in any case.
#include "PLATFORM/DOSNAME.H"
#include "PLATFORM/DOSPARTS.H"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "PLATFORM/SYSTABLE.H"

namespace {

bool Exists(const std::string &Path) {
  struct stat St;
  return SysLstat(Path.c_str(), &St) == 0;
}

// The entry of Dir named Name in any case: the first such name in byte
// order, so that the choice does not depend on the directory's order.
bool FindCaseless(const std::string &Dir, const std::string &Name, std::string &Found) {
  DIR *D = SysOpendir(Dir.empty() ? "." : Dir.c_str());
  if (D == nullptr) return false;
  bool Any = false;
  while (dirent *E = SysReaddir(D)) {
    if (strcasecmp(E->d_name, Name.c_str()) != 0) continue;
    if (!Any || std::strcmp(E->d_name, Found.c_str()) < 0) Found = E->d_name;
    Any = true;
  }
  SysClosedir(D);
  return Any;
}

std::string Join(const std::string &Dir, const std::string &Name) {
  if (Dir.empty()) return Name;
  if (Dir.back() == '/') return Dir + Name;
  return Dir + "/" + Name;
}

// Finds Component in Dir; false when no entry answers to it.
bool Resolve(const std::string &Dir, const std::string &Component, std::string &Found) {
  if (Component == "." || Component == "..") {
    Found = Component;
    return true;
  }
  // The 8.3 cut first, as DOS would have stored it, then the name as given.
  const std::string Cut = DosLongerThan83(Component) ? DosCut83(Component) : std::string();
  for (const std::string *Candidate : {&Cut, &Component}) {
    if (Candidate->empty()) continue;
    if (Exists(Join(Dir, *Candidate))) {
      Found = *Candidate;
      return true;
    }
    if (FindCaseless(Dir, *Candidate, Found)) return true;
  }
  return false;
}

bool MakeDirs(const std::string &Path) {
  std::string Part;
  for (std::size_t I = 0; I <= Path.size(); ++I) {
    if (I == Path.size() || (Path[I] == '/' && I > 0)) {
      Part = Path.substr(0, I);
      if (SysMkdir(Part.c_str(), static_cast<mode_t>(0777)) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// The drive roots made (or found) so far, by letter.
std::string KnownRoots[26];

bool DriveRoot(char Letter, std::string &Root) {
  int Index = std::tolower(static_cast<unsigned char>(Letter)) - 'a';
  if (Index < 0 || Index >= 26) return false;
  const char *Drives = std::getenv("KARVO_DRIVES");
  std::string Base;
  if (Drives != nullptr && *Drives != '\0') {
    Base = Drives;
  } else {
    const char *Home = std::getenv("HOME");
    if (Home == nullptr || *Home == '\0') return false;
    Base = std::string(Home) + "/.karvo";
  }
  Root = Join(Base, std::string("drive_") + static_cast<char>('a' + Index));
  if (Root == KnownRoots[Index]) return true;
  struct stat St;
  if (!(SysStat(Root.c_str(), &St) == 0 && S_ISDIR(St.st_mode)) && !MakeDirs(Root)) return false;
  KnownRoots[Index] = Root;
  return true;
}

}  // namespace

namespace {

// The directory part of the last name mapped, and the host directory it
// was found as: the programs name several files of one directory, and each
// look-up of a component in another case reads its whole directory.
std::string LastDosDir, LastHostDir;
unsigned LastGeneration = 0;  // of the exact folder, when they were kept

}  // namespace

bool DosSetExactFolder(const char *Dos, const char *Host) {
  bool Keep = Dos != nullptr && Host != nullptr && *Host != '\0' &&
              !(std::isalpha(static_cast<unsigned char>(Host[0])) && Host[1] == ':');
  struct stat St;
  Keep = Keep && SysStat(Host, &St) == 0 && S_ISDIR(St.st_mode);
  DosKeepExactFolder(Keep ? Dos : nullptr, Keep ? std::string(Host) : std::string());
  return Keep;
}

bool DosNameToHost(const char *Name, bool ForCreate, std::string &Host) {
  const char *Rest = Name;
  std::string Dir;
  const char *LastSeparator = nullptr;
  for (const char *P = Name; *P; ++P)
    if (IsDosSeparator(*P)) LastSeparator = P;
  std::string DosDir = LastSeparator == nullptr ? std::string() : std::string(Name, LastSeparator + 1);
  // A drive's place comes from the environment each time.
  bool Drive = std::isalpha(static_cast<unsigned char>(Name[0])) && Name[1] == ':';
  if (Drive) DosDir.clear();
  bool Known = !DosDir.empty() && DosDir == LastDosDir && LastGeneration == DosExactFolderGeneration();
  std::string Exact;
  const char *Below = nullptr;
  if (Known) {
    Dir = LastHostDir;
    Rest = LastSeparator + 1;
  } else if (DosUnderExactFolder(Name, Exact, Below)) {
    Dir = Exact;  // the folder the user named, as it is
    Rest = Below;
  } else if (Drive) {
    if (!DriveRoot(Name[0], Dir)) return false;
    Rest = Name + 2;
  } else if (IsDosSeparator(Name[0])) {
    Dir = "/";
  }

  std::vector<std::string> Components;
  bool EndsWithSeparator = DosComponents(Rest, Components);

  bool AllFound = true;
  for (std::size_t I = 0; I < Components.size(); ++I) {
    const std::string &Component = Components[I];
    bool Last = I + 1 == Components.size();
    if (Last && !EndsWithSeparator && !Known && AllFound && !DosDir.empty()) {
      LastDosDir = DosDir;  // every directory of the name was found
      LastHostDir = Dir;
      LastGeneration = DosExactFolderGeneration();
    }
    std::string Found;
    if (Resolve(Dir, Component, Found)) {
      Dir = Join(Dir, Found);
    } else if (Last && ForCreate) {
      Dir = Join(Dir, DosCut83(Component));
    } else {
      Dir = Join(Dir, Component);  // the system will say that it is missing
      AllFound = false;
    }
  }
  if (EndsWithSeparator && !Dir.empty() && Dir.back() != '/') Dir.push_back('/');
  Host = Dir.empty() ? "." : Dir;
  return true;
}
