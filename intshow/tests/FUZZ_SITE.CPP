// libFuzzer target: the site writer on a small random list. The input is
//   byte 0       the companion list that comes with it (its number modulo
//                one more than their count: the last value means none)
//   bytes 1-2    the length of that companion list (little endian), then it
//   the rest     the interrupt list
// The site is written into a fresh folder; then every link of its pages
// (href and src) must lead to a file of the site and, after a '#', to an id
// that the page holds once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "COMMON/ERROR.H"
#include "PLATFORM/SYSCALL.H"
#include "SITE.H"

namespace fs = std::filesystem;

namespace {

fs::path Scratch;
std::unique_ptr<TSiteResolver> Resolver;

[[noreturn]] void Fault(const char *What, const std::string &Where) {
  std::fprintf(stderr, "fuzz_site: %s: %s\n", What, Where.c_str());
  std::abort();
}

void RemoveScratch() {
  std::error_code Ignored;
  fs::remove_all(Scratch, Ignored);
}

std::string ReadWhole(const fs::path &Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The values of the attribute Name (" id=\"...\"") in Text.
std::vector<std::string> Attributes(const std::string &Text, const char *Name) {
  std::vector<std::string> Values;
  std::string Open = std::string(" ") + Name + "=\"";
  for (std::size_t At = Text.find(Open); At != std::string::npos; At = Text.find(Open, At + 1)) {
    std::size_t From = At + Open.size(), To = Text.find('"', From);
    if (To == std::string::npos) Fault("an attribute left open", Text.substr(At, 80));
    std::string V = Text.substr(From, To - From);
    for (std::size_t A = V.find("&amp;"); A != std::string::npos; A = V.find("&amp;", A + 1)) V.replace(A, 5, "&");
    Values.push_back(V);
  }
  return Values;
}

void CheckLinks(const fs::path &Dir) {
  std::map<std::string, std::set<std::string>> Ids;
  std::map<std::string, std::vector<std::string>> Links;
  for (const fs::directory_entry &E : fs::directory_iterator(Dir)) {
    if (E.path().extension() != ".html") continue;
    std::string Name = E.path().filename().string(), Text = ReadWhole(E.path());
    for (const std::string &Id : Attributes(Text, "id"))
      if (!Ids[Name].insert(Id).second) Fault("an id twice on a page", Name + "#" + Id);
    for (const char *A : {"href", "src"})
      for (const std::string &L : Attributes(Text, A)) Links[Name].push_back(L);
  }
  if (Ids.empty() && Links.empty()) Fault("no page at all", Dir.string());
  for (const auto &P : Links) {
    for (const std::string &L : P.second) {
      // Nothing from outside the folder.
      if (L.find(':') != std::string::npos || L.find('/') != std::string::npos) Fault("a link outside", P.first + ": " + L);
      std::size_t Hash = L.find('#');
      std::string File = L.substr(0, Hash);
      File = File.substr(0, File.find('?'));
      if (File.empty()) File = P.first;
      if (!fs::is_regular_file(Dir / File)) Fault("a link to no file", P.first + ": " + L);
      if (Hash == std::string::npos) continue;
      auto Page = Ids.find(File);
      if (Page == Ids.end() || Page->second.count(L.substr(Hash + 1)) != 1) Fault("a link to no id", P.first + ": " + L);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char Made[] = "/tmp/fuzz_site-XXXXXX";
  if (mkdtemp(Made) == nullptr) std::abort();
  Scratch = Made;
  std::atexit(RemoveScratch);
  Resolver = MakeSiteResolver();
  // What is fuzzed is what the pages say, not that they reach the disk:
  // storing each page there would leave a handful of runs a second.
  static int (*const NoSync)(int) = [](int) { return 0; };
  if (!SysCallSet("fsync", reinterpret_cast<TSysCall>(NoSync))) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  if (Size < 3) return 0;
  int Companion = Data[0] % (COMPANION_COUNT + 1);
  std::size_t Len = static_cast<std::size_t>(Data[1] | Data[2] << 8);
  Data += 3;
  Size -= 3;
  if (Len > Size) Len = Size;
  TSiteLists Lists;
  if (Companion < COMPANION_COUNT) {
    TListText Text;
    Text.SetBytes(std::string(reinterpret_cast<const char *>(Data), Len));
    Lists.SetCompanion(Companion, std::move(Text));
  }
  TListText Interrupts;
  Interrupts.SetBytes(std::string(reinterpret_cast<const char *>(Data + Len), Size - Len));
  Lists.SetInterrupts(std::move(Interrupts));

  fs::path Dir = Scratch / "site";
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
  InitError();
  std::string Why;
  if (!WriteSite(Lists, *Resolver, Dir.string(), Why)) Fault("no site written", Why);  // a scratch folder takes any site
  CheckLinks(Dir);
  return 0;
}
