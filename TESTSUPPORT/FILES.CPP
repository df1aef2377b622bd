// Test support that is the same on every system: whole files.
#include <fstream>
#include <sstream>

#include "TESTSUPPORT/RUN.H"

void WriteFile(const std::string &Path, const std::string &Bytes) {
  std::ofstream F(Path, std::ios::binary | std::ios::trunc);
  F.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

std::string ReadFile(const std::string &Path) {
  std::ifstream F(Path, std::ios::binary);
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}
