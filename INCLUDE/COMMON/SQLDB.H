// An SQLite database built in memory and handed over as the bytes of its
// file, so that the caller writes it like every other file (beside its
// place, stored, renamed in).
//
//   TSqlDatabase Db;
//   if (!Db.Open() || !Db.Exec("CREATE TABLE t(a TEXT, b INTEGER)")) ... Db.Error()
//   Db.Insert("INSERT INTO t VALUES(?, ?)", {TSqlValue::Text("x"), TSqlValue::Int(1)});
//   std::size_t Size;
//   const char *Bytes = Db.Bytes(Size);
#ifndef COMMON_SQLDB_H
#define COMMON_SQLDB_H

#include <cstddef>
#include <string>
#include <vector>

// True when this build has SQLite.
extern const bool SQL_AVAILABLE;

struct TSqlValue {
  enum { NONE, INT, TEXT } Kind = NONE;
  long long Int = 0;
  std::string Text;
  static TSqlValue Null() { return TSqlValue(); }
  static TSqlValue Number(long long N) {
    TSqlValue V;
    V.Kind = INT;
    V.Int = N;
    return V;
  }
  static TSqlValue String(const std::string &S) {  // UTF-8
    TSqlValue V;
    V.Kind = TEXT;
    V.Text = S;
    return V;
  }
};

class TSqlDatabase {
 public:
  TSqlDatabase();
  ~TSqlDatabase();
  TSqlDatabase(const TSqlDatabase &) = delete;
  TSqlDatabase &operator=(const TSqlDatabase &) = delete;

  bool Open();  // an empty database in memory
  bool Exec(const std::string &Sql);  // statements without parameters
  // Runs Sql (one statement with ? parameters) with Values; the statement
  // is prepared once and kept for the next call with the same text.
  bool Run(const std::string &Sql, const std::vector<TSqlValue> &Values);
  long long LastRow() const;  // the rowid of the last row inserted
  // The database as the bytes of its file, held by the database (no copy):
  // valid until it is changed or closed. Null when it cannot tell them.
  const char *Bytes(std::size_t &Size);
  const std::string &Error() const { return Message; }

 private:
  struct TImpl;
  TImpl *Impl;
  std::string Message;
};

#endif
