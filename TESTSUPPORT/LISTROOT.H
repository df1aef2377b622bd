// Test support: a KARVOPATH root of a test's own, with the lists it is
// given below INTLIST and a folder for its drives, and the programs run on
// it; the one way the tests set up the lists and run a program on them.
#ifndef TESTSUPPORT_LISTROOT_H
#define TESTSUPPORT_LISTROOT_H

#include <map>
#include <string>
#include <vector>

#include "TESTSUPPORT/RUN.H"

class TListRoot {
 public:
  // A fresh root below the scratch area (see MakeScratchDir).
  explicit TListRoot(const std::string &Tag);
  std::string Root;    // KARVOPATH
  std::string Drives;  // KARVO_DRIVES: the debug log's drive C: is below it
  // The folder of the lists, Root + "/intlist".
  std::string Lists() const { return Root + "/intlist"; }
  // Writes a list (its name in lower case, as a user's copy would have it).
  void Put(const std::string &File, const std::string &Bytes) const;
  // Copies every *.LST of Folder into the lists.
  void PutAll(const std::string &Folder) const;
  // Runs Program with KARVOPATH, KARVO_DRIVES and LANG=C set; Extra is set
  // on top (another LANG, KARVO_FAULT...).
  TRunResult Run(const std::string &Program, const std::vector<std::string> &Args,
                 const std::map<std::string, std::string> &Extra = {}) const;
};

#endif
