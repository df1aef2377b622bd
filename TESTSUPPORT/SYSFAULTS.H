// Fault injection through the platform's table of system calls, linked into
// a test build of a program: KARVO_FAULT="call:suffix" makes the call fail,
// as a failing device would, on every file whose name ends in suffix, on
// every system. The calls: read, write, fsync, close, rename, lock, delete,
// and for the directory search list (reading a directory's entries) and
// attributes (reading an entry's attributes).
#ifndef TESTSUPPORT_SYSFAULTS_H
#define TESTSUPPORT_SYSFAULTS_H

#include <string>

// What KARVO_FAULT asks for; false when it is unset or malformed.
bool FaultWanted(std::string &Call, std::string &Suffix);

// True when Name ends in Suffix, compared without regard to case and with
// "\" and "/" alike.
bool FaultNameHits(const std::string &Name, const std::string &Suffix);

#endif
