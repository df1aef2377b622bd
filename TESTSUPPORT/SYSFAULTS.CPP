// What the fault injectors of both systems share.
#include "TESTSUPPORT/SYSFAULTS.H"

#include <cctype>
#include <cstdlib>

bool FaultWanted(std::string &Call, std::string &Suffix) {
  const char *Fault = std::getenv("KARVO_FAULT");
  if (Fault == nullptr) return false;
  std::string F = Fault;
  std::size_t Colon = F.find(':');
  if (Colon == std::string::npos || Colon == 0 || Colon + 1 == F.size()) return false;
  Call = F.substr(0, Colon);
  Suffix = F.substr(Colon + 1);
  return true;
}

bool FaultNameHits(const std::string &Name, const std::string &Suffix) {
  if (Name.size() < Suffix.size()) return false;
  std::size_t At = Name.size() - Suffix.size();
  for (std::size_t I = 0; I < Suffix.size(); ++I) {
    char A = Name[At + I], B = Suffix[I];
    if (A == '\\') A = '/';
    if (B == '\\') B = '/';
    if (std::tolower(static_cast<unsigned char>(A)) != std::tolower(static_cast<unsigned char>(B))) return false;
  }
  return true;
}
