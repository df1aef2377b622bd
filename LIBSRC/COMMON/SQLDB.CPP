#include "COMMON/SQLDB.H"

#include <map>

#if defined(KARVO_HAVE_SQLITE)
#include <sqlite3.h>

const bool SQL_AVAILABLE = true;

struct TSqlDatabase::TImpl {
  sqlite3 *Db = nullptr;
  std::map<std::string, sqlite3_stmt *> Statements;
  unsigned char *Copy = nullptr;  // the bytes, when they had to be copied
};

TSqlDatabase::TSqlDatabase() : Impl(new TImpl) {}

TSqlDatabase::~TSqlDatabase() {
  for (auto &S : Impl->Statements) sqlite3_finalize(S.second);
  if (Impl->Db != nullptr) sqlite3_close(Impl->Db);
  sqlite3_free(Impl->Copy);
  delete Impl;
}

bool TSqlDatabase::Open() {
  // In one block of memory (the memdb file system), so that its bytes are
  // handed over without a copy.
  if (sqlite3_open_v2("file:/karvo?vfs=memdb", &Impl->Db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
    Message = Impl->Db != nullptr ? sqlite3_errmsg(Impl->Db) : "SQLite cannot start";
    return false;
  }
  return true;
}

bool TSqlDatabase::Exec(const std::string &Sql) {
  char *Err = nullptr;
  if (sqlite3_exec(Impl->Db, Sql.c_str(), nullptr, nullptr, &Err) == SQLITE_OK) return true;
  Message = Err != nullptr ? Err : "SQLite failed";
  sqlite3_free(Err);
  return false;
}

bool TSqlDatabase::Run(const std::string &Sql, const std::vector<TSqlValue> &Values) {
  sqlite3_stmt *&S = Impl->Statements[Sql];
  if (S == nullptr && sqlite3_prepare_v2(Impl->Db, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
    Message = sqlite3_errmsg(Impl->Db);
    return false;
  }
  sqlite3_reset(S);
  sqlite3_clear_bindings(S);
  for (std::size_t I = 0; I < Values.size(); ++I) {
    int N = static_cast<int>(I) + 1;
    const TSqlValue &V = Values[I];
    int Rc = V.Kind == TSqlValue::INT    ? sqlite3_bind_int64(S, N, V.Int)
             : V.Kind == TSqlValue::TEXT ? sqlite3_bind_text(S, N, V.Text.data(), static_cast<int>(V.Text.size()),
                                                             SQLITE_TRANSIENT)
                                         : sqlite3_bind_null(S, N);
    if (Rc != SQLITE_OK) {
      Message = sqlite3_errmsg(Impl->Db);
      return false;
    }
  }
  if (sqlite3_step(S) != SQLITE_DONE) {
    Message = sqlite3_errmsg(Impl->Db);
    return false;
  }
  return true;
}

long long TSqlDatabase::LastRow() const { return sqlite3_last_insert_rowid(Impl->Db); }

const char *TSqlDatabase::Bytes(std::size_t &Size) {
  sqlite3_int64 Length = 0;
  unsigned char *Data = sqlite3_serialize(Impl->Db, "main", &Length, SQLITE_SERIALIZE_NOCOPY);
  if (Data == nullptr) {
    // Not in one block (a database of a single page): a copy.
    sqlite3_free(Impl->Copy);
    Data = Impl->Copy = sqlite3_serialize(Impl->Db, "main", &Length, 0);
  }
  if (Data == nullptr) {
    Message = "SQLite cannot give the database's bytes";
    return nullptr;
  }
  Size = static_cast<std::size_t>(Length);
  return reinterpret_cast<const char *>(Data);
}

#else

const bool SQL_AVAILABLE = false;

struct TSqlDatabase::TImpl {};

TSqlDatabase::TSqlDatabase() : Impl(new TImpl) {}
TSqlDatabase::~TSqlDatabase() { delete Impl; }
bool TSqlDatabase::Open() {
  Message = "this build of the program has no SQLite";
  return false;
}
bool TSqlDatabase::Exec(const std::string &) { return Open(); }
bool TSqlDatabase::Run(const std::string &, const std::vector<TSqlValue> &) { return Open(); }
long long TSqlDatabase::LastRow() const { return 0; }
const char *TSqlDatabase::Bytes(std::size_t &) {
  Open();
  return nullptr;
}

#endif
