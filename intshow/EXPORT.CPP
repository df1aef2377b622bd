#include "EXPORT.H"

#include <cstdio>
#include <memory>

#include "COMMON/JSON.H"
#include "COMMON/SQLDB.H"
#include "PLATFORM/BREAK.H"
#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/TREE.H"
#include "TOOLBOX/INTLIST/INDEX.H"
#include "TOOLBOX/INTLIST/INTLIST.H"

namespace {

std::string Utf8(const std::string &Cp437) {
  std::string Out;
  Cp437ToUtf8(Cp437.data(), Cp437.size(), Out);
  return Out;
}

std::string Trimmed(const std::string &S) {
  std::size_t B = S.find_first_not_of(" \t"), E = S.find_last_not_of(" \t");
  return B == std::string::npos ? std::string() : S.substr(B, E - B + 1);
}

const char *KIND_OF_COMPANION[COMPANION_COUNT] = {"port", "memory", "cmos", "msr", "i2c", "farcall"};

const char *ListFile(int List) { return List == SITE_INTERRUPTS ? INTLIST_LIST_FILE : COMPANION_LISTS[List].File; }

// The parts every row of a section has: place, tables, SeeAlso, body.
void SectionParts(const TSiteLists &Lists, const TSiteMap &Map, const TSiteResolver &Resolver, int List,
                  std::size_t S, TExportRow &R) {
  const TListText &L = Lists.List(List);
  const TListSection &Sec = L.Sections[S];
  R.List = ListFile(List);
  R.Line = static_cast<long long>(Sec.FirstLine) + 1;
  R.Offset = static_cast<long long>(L.Lines[Sec.FirstLine].Start);
  for (const TListTable &T : L.Tables)
    if (T.Section == S) R.Tables += (R.Tables.empty() ? "" : " ") + Utf8(T.Number);
  for (std::size_t N = Sec.FirstLine + 1; N < Sec.EndLine; ++N) {
    std::string Line = L.Line(N);
    if (N > Sec.FirstLine + 1) R.Body += Utf8(Line) + "\n";
    for (const std::string &Item : SeeAlsoItems(Line)) {
      TSiteTarget Target;
      std::string Page, Id, Href;
      if (Resolver.Resolve(Lists, TSiteContext{List, S}, Item, Target) && Map.Place(Target, Page, Id))
        Href = Page + "#" + Id;
      R.SeeAlso.push_back({Utf8(Item), Href});
    }
  }
  Map.Place(TSiteTarget{List, false, S}, R.Page, R.Anchor);
}

std::string RegisterText(const TEntryKey &Key) {
  std::string Out;
  for (int I = 0; I < Key.Count; ++I) {
    char Value[16];
    std::snprintf(Value, sizeof Value, Key.Regs[I].Value > 0xFF ? "%04Xh" : "%02Xh", Key.Regs[I].Value);
    Out += (Out.empty() ? "" : " ") + std::string(Key.Regs[I].Name) + "=" + Value;
  }
  return Out;
}

}  // namespace

std::vector<TExportRow> ExportRows(const TSiteLists &Lists, const TSiteMap &Map, const TSiteResolver &Resolver) {
  std::vector<TExportRow> Rows;
  const TListText &Ints = Lists.Interrupts;
  for (std::size_t S = 0; S < Ints.Sections.size(); ++S) {
    if (!Map.IsEntry(SITE_INTERRUPTS, S)) continue;
    // A line of dashes right after an entry's separator is that entry's
    // title line for the scan, no entry of its own, though it opens a
    // section of the list read whole.
    if (S > 0 && Map.IsEntry(SITE_INTERRUPTS, S - 1) && Ints.Sections[S].FirstLine == Ints.Sections[S - 1].FirstLine + 1)
      continue;
    const TListSection &Sec = Ints.Sections[S];
    TExportRow R;
    R.Kind = "interrupt";
    const TEntryKey &Key = Lists.InterruptKeys[S];
    R.Key = KeyText(Key);
    R.Interrupt = Key.IntNo;
    R.Registers = RegisterText(Key);
    // The title line's fields as the scan takes them.
    TIntListIDX Fields;
    TakeSeparatorLine(Ints.Line(Sec.FirstLine).substr(0, LINE_SIZE - 1).c_str(), Fields);
    std::string Title = Sec.FirstLine + 1 < Ints.Lines.size() ? Ints.Line(Sec.FirstLine + 1).substr(0, LINE_SIZE - 1) : "";
    TakeTitleLine(Title.c_str(), Fields);
    R.Category = Sec.Category == ' ' || Sec.Category == '\0' ? "" : Utf8(std::string(1, Sec.Category));
    R.Flags = Utf8(Trimmed(Fields.Special));
    R.Title = Utf8(Fields.Title);
    SectionParts(Lists, Map, Resolver, SITE_INTERRUPTS, S, R);
    Rows.push_back(std::move(R));
  }
  for (int C = 0; C < COMPANION_COUNT; ++C) {
    if (!Lists.HasCompanion[C]) continue;
    const TListText &L = Lists.Companions[C];
    for (const TCompanionEntry &E : Lists.CompanionIndex[C]) {
      TExportRow R;
      R.Kind = KIND_OF_COMPANION[C];
      TCompanionKey Key;
      std::size_t End = 0;
      R.Key = ReadCompanionKey(E.Title, Key, End) ? Utf8(E.Title.substr(0, End)) : std::string();
      char Category = L.Sections[E.Section].Category;
      R.Category = Category == ' ' || Category == '\0' ? "" : Utf8(std::string(1, Category));
      R.Title = Utf8(E.Title);
      SectionParts(Lists, Map, Resolver, C, E.Section, R);
      Rows.push_back(std::move(R));
    }
  }
  for (int List = SITE_INTERRUPTS; List < COMPANION_COUNT; List = List == SITE_INTERRUPTS ? 0 : List + 1) {
    if (List != SITE_INTERRUPTS && !Lists.HasCompanion[List]) continue;
    const TListText &L = Lists.List(List);
    for (std::size_t T = 0; T < L.Tables.size(); ++T) {
      const TListTable &Table = L.Tables[T];
      TExportRow R;
      R.Kind = "table";
      R.List = ListFile(List);
      R.Line = static_cast<long long>(Table.FirstLine) + 1;
      R.Offset = static_cast<long long>(L.Lines[Table.FirstLine].Start);
      R.Key = Utf8(Table.Number);
      R.Title = Utf8(L.Line(Table.FirstLine));
      for (std::size_t N = Table.FirstLine; N < Table.EndLine; ++N) R.Body += Utf8(L.Line(N)) + "\n";
      Map.Place(TSiteTarget{List, true, T}, R.Page, R.Anchor);
      Rows.push_back(std::move(R));
    }
  }
  return Rows;
}

bool PublishFile(const std::string &File, const char *Bytes, std::size_t Size, std::string &Why) {
  std::string Folder, Last;
  TreeSplit(File, Folder, Last);
  if (Last.empty()) {
    Why = "no file name in " + File;
    return false;
  }
  std::string Temporary = (Folder.empty() ? std::string() : Folder + "/") + "." + Last + ".intshow-new";
  // A file left by a run that was stopped goes; anything else there
  // (a link, a folder) is never written through.
  TTreeKind Kind = TreeKind(Temporary);
  if (Kind == TREE_FILE) TreeRemoveFile(Temporary);
  if (Kind == TREE_FOLDER || Kind == TREE_OTHER) {
    Why = "something that is no file is in the way: " + Temporary;
    return false;
  }
  if (TreeKind(File) == TREE_FOLDER) {
    Why = File + " is a folder";
    return false;
  }
  if (!TreeWriteFile(Temporary, Bytes, Size)) {
    Why = "cannot write " + Temporary;
    return false;
  }
  if (BreakPending()) {
    TreeRemoveFile(Temporary);
    Why = "interrupted";
    return false;
  }
  if (!TreeReplace(Temporary, File)) {
    TreeRemoveFile(Temporary);
    Why = "cannot put " + Temporary + " in the place of " + File;
    return false;
  }
  TreeSyncFolder(Folder.empty() ? "." : Folder);
  return true;
}

namespace {

// A field of CSV (RFC 4180): quoted when it holds a comma, a quote, a CR
// or a line feed, its quotes doubled.
std::string CsvField(const std::string &S) {
  if (S.find_first_of(",\"\r\n") == std::string::npos) return S;
  std::string Out = "\"";
  for (char C : S) {
    if (C == '"') Out += '"';
    Out += C;
  }
  return Out + "\"";
}

std::string SeeAlsoText(const TExportRow &R) {
  std::string Out;
  for (const auto &I : R.SeeAlso) Out += (Out.empty() ? "" : "\n") + I.first + (I.second.empty() ? "" : " -> " + I.second);
  return Out;
}

const char *COLUMNS[] = {"id", "kind", "list", "line", "offset", "key", "interrupt", "registers", "category",
                         "flags", "title", "tables", "see_also", "page", "anchor"};

std::string Csv(const std::vector<TExportRow> &Rows) {
  std::string Out;
  for (const char *C : COLUMNS) Out += (Out.empty() ? "" : ",") + std::string(C);
  Out += "\r\n";
  long long Id = 0;
  for (const TExportRow &R : Rows) {
    std::vector<std::string> F = {std::to_string(++Id), R.Kind, R.List, std::to_string(R.Line),
                                  std::to_string(R.Offset), R.Key,
                                  R.Interrupt < 0 ? std::string() : std::to_string(R.Interrupt), R.Registers,
                                  R.Category, R.Flags, R.Title, R.Tables, SeeAlsoText(R), R.Page, R.Anchor};
    for (std::size_t I = 0; I < F.size(); ++I) Out += (I ? "," : "") + CsvField(F[I]);
    Out += "\r\n";
  }
  return Out;
}

TJson OrNull(const std::string &S) { return S.empty() ? TJson::Null() : TJson::Text(S); }

// One record at a time: the document is never held as a tree.
std::string Json(const std::vector<TExportRow> &Rows) {
  std::string Out = "[";
  long long Id = 0;
  for (const TExportRow &R : Rows) {
    TJson J = TJson::Object();
    J.Set("id", TJson::Number(++Id));
    J.Set("kind", TJson::Text(R.Kind));
    J.Set("list", TJson::Text(R.List));
    J.Set("line", TJson::Number(R.Line));
    J.Set("offset", TJson::Number(R.Offset));
    J.Set("key", TJson::Text(R.Key));
    J.Set("interrupt", R.Interrupt < 0 ? TJson::Null() : TJson::Number(R.Interrupt));
    J.Set("registers", OrNull(R.Registers));
    J.Set("category", OrNull(R.Category));
    J.Set("flags", OrNull(R.Flags));
    J.Set("title", TJson::Text(R.Title));
    TJson Tables = TJson::Array();
    for (std::size_t B = 0; B < R.Tables.size();) {
      std::size_t E = R.Tables.find(' ', B);
      if (E == std::string::npos) E = R.Tables.size();
      Tables.Push(TJson::Text(R.Tables.substr(B, E - B)));
      B = E + 1;
    }
    J.Set("tables", std::move(Tables));
    TJson See = TJson::Array();
    for (const auto &I : R.SeeAlso) {
      TJson S = TJson::Object();
      S.Set("text", TJson::Text(I.first));
      S.Set("target", OrNull(I.second));
      See.Push(std::move(S));
    }
    J.Set("see_also", std::move(See));
    J.Set("page", OrNull(R.Page));
    J.Set("anchor", OrNull(R.Anchor));
    std::string One = J.Dump(false);
    One.pop_back();  // its line end
    Out += (Id > 1 ? ",\n" : "\n") + One;
  }
  return Out + "\n]\n";
}

// A table per kind with the columns above, a view of them all, the SeeAlso
// items, and "entries", the full-text index of titles and bodies.
bool Sqlite(const std::vector<TExportRow> &Rows, const std::string &File, std::string &Why) {
  TSqlDatabase Db;
  static const char *const KINDS[] = {"interrupt", "port", "memory", "cmos", "msr", "i2c", "farcall", "table"};
  std::string Schema = "PRAGMA page_size=4096; BEGIN;";
  std::string View;
  for (const char *K : KINDS) {
    std::string T = std::string(K) + "s";
    Schema += "CREATE TABLE " + T +
              "(id INTEGER PRIMARY KEY, kind TEXT NOT NULL, list TEXT NOT NULL, line INTEGER, offset INTEGER, "
              "key TEXT, interrupt INTEGER, registers TEXT, category TEXT, flags TEXT, title TEXT, tables TEXT, "
              "page TEXT, anchor TEXT);";
    View += (View.empty() ? "" : " UNION ALL ") + std::string("SELECT * FROM ") + T;
  }
  Schema += "CREATE VIEW records AS SELECT * FROM (" + View + ") ORDER BY id;";
  Schema += "CREATE TABLE see_also(id INTEGER NOT NULL, item TEXT NOT NULL, target TEXT);";
  Schema += "CREATE VIRTUAL TABLE entries USING fts5(key, title, body, kind UNINDEXED, page UNINDEXED, anchor UNINDEXED);";
  if (!Db.Open() || !Db.Exec(Schema)) {
    Why = "SQLite: " + Db.Error();
    return false;
  }
  long long Id = 0;
  for (const TExportRow &R : Rows) {
    ++Id;
    auto Text = [](const std::string &S) { return S.empty() ? TSqlValue::Null() : TSqlValue::String(S); };
    std::vector<TSqlValue> V = {TSqlValue::Number(Id), TSqlValue::String(R.Kind), TSqlValue::String(R.List),
                                TSqlValue::Number(R.Line), TSqlValue::Number(R.Offset), Text(R.Key),
                                R.Interrupt < 0 ? TSqlValue::Null() : TSqlValue::Number(R.Interrupt),
                                Text(R.Registers), Text(R.Category), Text(R.Flags), Text(R.Title), Text(R.Tables),
                                Text(R.Page), Text(R.Anchor)};
    bool Ok = Db.Run("INSERT INTO " + R.Kind + "s VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)", V);
    for (const auto &I : R.SeeAlso)
      Ok = Ok && Db.Run("INSERT INTO see_also VALUES(?,?,?)",
                        {TSqlValue::Number(Id), TSqlValue::String(I.first), Text(I.second)});
    Ok = Ok && Db.Run("INSERT INTO entries(rowid, key, title, body, kind, page, anchor) VALUES(?,?,?,?,?,?,?)",
                      {TSqlValue::Number(Id), Text(R.Key), Text(R.Title), Text(R.Body), TSqlValue::String(R.Kind),
                       Text(R.Page), Text(R.Anchor)});
    if (!Ok) {
      Why = "SQLite: " + Db.Error();
      return false;
    }
  }
  std::size_t Size = 0;
  const char *Bytes = nullptr;
  if (!Db.Exec("COMMIT; CREATE INDEX see_also_id ON see_also(id);") || (Bytes = Db.Bytes(Size)) == nullptr) {
    Why = "SQLite: " + Db.Error();
    return false;
  }
  return PublishFile(File, Bytes, Size, Why);
}

bool EndsWith(const std::string &S, const char *End) {
  std::string E(End);
  if (S.size() < E.size()) return false;
  for (std::size_t I = 0; I < E.size(); ++I) {
    char C = S[S.size() - E.size() + I];
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    if (C != E[I]) return false;
  }
  return true;
}

}  // namespace

bool Export(const std::string &File, std::size_t &Count, std::string &Why) {
  enum { CSV, JSON, SQLITE } Format;
  if (EndsWith(File, ".csv"))
    Format = CSV;
  else if (EndsWith(File, ".json"))
    Format = JSON;
  else if (EndsWith(File, ".sqlite"))
    Format = SQLITE;
  else {
    Why = "an export is a .csv, .json or .sqlite file: " + File;
    return false;
  }
  if (Format == SQLITE && !SQL_AVAILABLE) {
    Why = "this build of intshow has no SQLite";
    return false;
  }
  static TSiteLists Lists;  // large: kept off the stack
  if (!LoadSiteLists(Lists, Why)) return false;
  TSiteMap Map(Lists);
  std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  std::vector<TExportRow> Rows = ExportRows(Lists, Map, *Resolver);
  Count = Rows.size();
  if (Format == SQLITE) return Sqlite(Rows, File, Why);
  std::string Bytes = Format == CSV ? Csv(Rows) : Json(Rows);
  return PublishFile(File, Bytes.data(), Bytes.size(), Why);
}
