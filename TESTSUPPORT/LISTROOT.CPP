#include "TESTSUPPORT/LISTROOT.H"

#include <cctype>
#include <filesystem>

TListRoot::TListRoot(const std::string &Tag) : Root(MakeScratchDir(Tag)), Drives(MakeScratchDir(Tag + "-drives")) {
  MakeDir(Lists());
}

void TListRoot::Put(const std::string &File, const std::string &Bytes) const {
  std::string Lower = File;
  for (char &C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  WriteFile(Lists() + "/" + Lower, Bytes);
}

void TListRoot::PutAll(const std::string &Folder) const {
  for (const auto &E : std::filesystem::directory_iterator(Folder))
    if (E.path().extension() == ".LST") Put(E.path().filename().string(), ReadFile(E.path().string()));
}

TRunResult TListRoot::Run(const std::string &Program, const std::vector<std::string> &Args,
                          const std::map<std::string, std::string> &Extra) const {
  TRunOptions O;
  O.Args = Args;
  O.Env["KARVOPATH"] = Root;
  O.Env["KARVO_DRIVES"] = Drives;
  O.Env["LANG"] = "C";
  for (const auto &E : Extra) O.Env[E.first] = E.second;
  return RunProgram(Program, O);
}
