#include "COMMON/SQLDB.H"

#include <map>

#if defined(KARVO_HAVE_SQLITE)
#include <sqlite3.h>

#include "PLATFORM/LIBRARY.H"

const bool SQL_AVAILABLE = true;

namespace {

// The calls of the SQLite library, found when it is first loaded.
#define SQLITE_CALLS(X)                                                                           \
  X(sqlite3_open_v2) X(sqlite3_close) X(sqlite3_errmsg) X(sqlite3_exec) X(sqlite3_free)          \
  X(sqlite3_prepare_v2) X(sqlite3_finalize) X(sqlite3_reset) X(sqlite3_clear_bindings)            \
  X(sqlite3_bind_int64) X(sqlite3_bind_text) X(sqlite3_bind_null) X(sqlite3_step)                 \
  X(sqlite3_last_insert_rowid) X(sqlite3_serialize)

struct TSqliteCalls {
#define SQLITE_MEMBER(Name) decltype(&::Name) Name = nullptr;
  SQLITE_CALLS(SQLITE_MEMBER)
#undef SQLITE_MEMBER
};

// Null when the library or one of its calls is not there.
const TSqliteCalls *Sqlite() {
  static TSqliteCalls Calls;
  static int State = 0;  // 0 not tried, 1 loaded, -1 missing
  if (State == 0) {
    void *Library = LibraryLoad("libsqlite3.so.0");
    State = Library != nullptr ? 1 : -1;
#define SQLITE_FIND(Name)                                                                       \
  Calls.Name = reinterpret_cast<decltype(&::Name)>(LibrarySymbol(Library, #Name));              \
  if (Calls.Name == nullptr) State = -1;
    SQLITE_CALLS(SQLITE_FIND)
#undef SQLITE_FIND
  }
  return State == 1 ? &Calls : nullptr;
}

}  // namespace

struct TSqlDatabase::TImpl {
  sqlite3 *Db = nullptr;
  std::map<std::string, sqlite3_stmt *> Statements;
  unsigned char *Copy = nullptr;  // the bytes, when they had to be copied
};

TSqlDatabase::TSqlDatabase() : Impl(new TImpl) {}

TSqlDatabase::~TSqlDatabase() {
  if (const TSqliteCalls *Q = Sqlite()) {
    for (auto &S : Impl->Statements) Q->sqlite3_finalize(S.second);
    if (Impl->Db != nullptr) Q->sqlite3_close(Impl->Db);
    Q->sqlite3_free(Impl->Copy);
  }
  delete Impl;
}

bool TSqlDatabase::Open() {
  const TSqliteCalls *Q = Sqlite();
  if (Q == nullptr) {
    Message = "SQLite (libsqlite3.so.0) is not installed";
    return false;
  }
  // In one block of memory (the memdb file system), so that its bytes are
  // handed over without a copy.
  if (Q->sqlite3_open_v2("file:/karvo?vfs=memdb", &Impl->Db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
    Message = Impl->Db != nullptr ? Q->sqlite3_errmsg(Impl->Db) : "SQLite cannot start";
    return false;
  }
  return true;
}

bool TSqlDatabase::Exec(const std::string &Sql) {
  const TSqliteCalls *Q = Sqlite();
  if (Q == nullptr || Impl->Db == nullptr) return Open(), false;
  char *Err = nullptr;
  if (Q->sqlite3_exec(Impl->Db, Sql.c_str(), nullptr, nullptr, &Err) == SQLITE_OK) return true;
  Message = Err != nullptr ? Err : "SQLite failed";
  Q->sqlite3_free(Err);
  return false;
}

bool TSqlDatabase::Run(const std::string &Sql, const std::vector<TSqlValue> &Values) {
  const TSqliteCalls *Q = Sqlite();
  if (Q == nullptr || Impl->Db == nullptr) return Open(), false;
  sqlite3_stmt *&S = Impl->Statements[Sql];
  if (S == nullptr && Q->sqlite3_prepare_v2(Impl->Db, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
    Message = Q->sqlite3_errmsg(Impl->Db);
    return false;
  }
  Q->sqlite3_reset(S);
  Q->sqlite3_clear_bindings(S);
  for (std::size_t I = 0; I < Values.size(); ++I) {
    int N = static_cast<int>(I) + 1;
    const TSqlValue &V = Values[I];
    int Rc = V.Kind == TSqlValue::INT    ? Q->sqlite3_bind_int64(S, N, V.Int)
             : V.Kind == TSqlValue::TEXT ? Q->sqlite3_bind_text(S, N, V.Text.data(), static_cast<int>(V.Text.size()),
                                                             SQLITE_TRANSIENT)
                                         : Q->sqlite3_bind_null(S, N);
    if (Rc != SQLITE_OK) {
      Message = Q->sqlite3_errmsg(Impl->Db);
      return false;
    }
  }
  if (Q->sqlite3_step(S) != SQLITE_DONE) {
    Message = Q->sqlite3_errmsg(Impl->Db);
    return false;
  }
  return true;
}

long long TSqlDatabase::LastRow() const {
  const TSqliteCalls *Q = Sqlite();
  return Q != nullptr && Impl->Db != nullptr ? Q->sqlite3_last_insert_rowid(Impl->Db) : 0;
}

const char *TSqlDatabase::Bytes(std::size_t &Size) {
  const TSqliteCalls *Q = Sqlite();
  if (Q == nullptr || Impl->Db == nullptr) return Open(), nullptr;
  sqlite3_int64 Length = 0;
  unsigned char *Data = Q->sqlite3_serialize(Impl->Db, "main", &Length, SQLITE_SERIALIZE_NOCOPY);
  if (Data == nullptr) {
    // Not in one block (a database of a single page): a copy.
    Q->sqlite3_free(Impl->Copy);
    Data = Impl->Copy = Q->sqlite3_serialize(Impl->Db, "main", &Length, 0);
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
