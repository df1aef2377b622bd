// intshow --check --json and --diff --json: the findings and the changes as
// one JSON document each, for editors, CI systems and other programs.
#ifndef INTSHOW_REPORTJSON_H
#define INTSHOW_REPORTJSON_H

#include <string>

// As RunCheck and RunDiff (the same exit status, Why on a failure), the
// document in Out instead of a report; nothing in Out on a failure.
int RunCheckJson(const std::string &Spec, const std::string &Dir, std::string &Out, std::string &Why);
int RunDiffJson(const std::string &OldDir, const std::string &NewDir, bool Verbose, std::string &Out,
                std::string &Why);

#endif
