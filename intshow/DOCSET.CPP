#include "DOCSET.H"

#include <map>
#include <memory>
#include <vector>

#include "COMMON/SQLDB.H"
#include "EXPORT.H"
#include "PLATFORM/BREAK.H"
#include "PLATFORM/CODEPAGE.H"
#include "PLATFORM/CONSOLE.H"
#include "PLATFORM/FILEOPS.H"
#include "PLATFORM/TREE.H"
#include "SITE.H"

const char DOCSET_NAME[] = "Interrupt List.docset";

namespace {

// The icon: 16 by 16 pixels, a white I on blue (PNG).
const unsigned char ICON[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68,
    0x36, 0x00, 0x00, 0x00, 0x2B, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x90, 0xB2, 0xCA, 0x22,
    0x09, 0x31, 0x00, 0xB1, 0x56, 0xEC, 0x0A, 0x22, 0x11, 0xC5, 0x1A, 0xFE, 0xE3, 0x00, 0x04, 0x6C,
    0xC0, 0xAA, 0x74, 0x54, 0x03, 0x1D, 0x35, 0x90, 0x19, 0x71, 0x34, 0x48, 0x4B, 0x24, 0x21, 0x00,
    0xD7, 0x1D, 0x6B, 0x34, 0xE5, 0x88, 0x6C, 0x49, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44,
    0xAE, 0x42, 0x60, 0x82
};

const char INFO_PLIST[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>CFBundleIdentifier</key>\n\t<string>intlist</string>\n"
    "\t<key>CFBundleName</key>\n\t<string>Interrupt List</string>\n"
    "\t<key>DocSetPlatformFamily</key>\n\t<string>intlist</string>\n"
    "\t<key>dashIndexFilePath</key>\n\t<string>index.html</string>\n"
    "\t<key>isDashDocset</key>\n\t<true/>\n"
    "\t<key>isJavaScriptEnabled</key>\n\t<true/>\n"
    "</dict>\n"
    "</plist>\n";

std::string Utf8(const std::string &Cp437) {
  std::string Out;
  Cp437ToUtf8(Cp437.data(), Cp437.size(), Out);
  return Out;
}

// Removes the folder Name and everything below it; a link is removed
// itself, never followed. Only ever given the docset's own folders.
bool RemoveTree(const std::string &Name) {
  std::vector<std::string> Names;
  if (!TreeList(Name, Names)) return false;
  bool Ok = true;
  for (const std::string &N : Names) {
    std::string Path = Name + "/" + N;
    Ok = (TreeKind(Path) == TREE_FOLDER ? RemoveTree(Path) : TreeRemoveFile(Path)) && Ok;
  }
  return TreeRemoveFolder(Name) && Ok;
}

// The type Zeal and Dash know for each kind of row.
const char *TypeOf(const std::string &Kind) {
  if (Kind == "interrupt") return "Function";
  if (Kind == "table") return "Type";
  return "Constant";  // ports, memory, CMOS, MSRs, I2C, far calls
}

// The search index: an entry of every list, every table, the notes of the
// lists and the category pages.
bool SearchIndex(const TSiteLists &Lists, const TSiteMap &Map, const TSiteResolver &Resolver, const std::string &File,
                 std::size_t &Count, std::string &Why) {
  TSqlDatabase Db;
  if (!Db.Open() || !Db.Exec("BEGIN; CREATE TABLE searchIndex(id INTEGER PRIMARY KEY, name TEXT, type TEXT, path TEXT);"
                             "CREATE UNIQUE INDEX anchor ON searchIndex (name, type, path);")) {
    Why = "SQLite: " + Db.Error();
    return false;
  }
  const std::string Insert = "INSERT OR IGNORE INTO searchIndex(name, type, path) VALUES (?, ?, ?)";
  Count = 0;
  auto Add = [&](const std::string &Name, const char *Type, const std::string &Path) {
    ++Count;
    return Db.Run(Insert, {TSqlValue::String(Name), TSqlValue::String(Type), TSqlValue::String(Path)});
  };
  bool Ok = true;
  for (const TExportRow &R : ExportRows(Lists, Map, Resolver)) {
    if (R.Page.empty()) continue;
    std::string Name = R.Kind == "table" ? "#" + R.Key + " " + R.Title
                       : R.Kind == "interrupt" ? R.Key + " - " + (R.Flags.empty() ? "" : R.Flags + " - ") + R.Title
                                               : R.Title;
    Ok = Ok && Add(Name, TypeOf(R.Kind), R.Page + "#" + R.Anchor);
  }
  // The notes of the lists (their preambles and "!" sections): guides.
  for (int List = SITE_INTERRUPTS; List < COMPANION_COUNT; List = List == SITE_INTERRUPTS ? 0 : List + 1) {
    if (List != SITE_INTERRUPTS && !Lists.HasCompanion[List]) continue;
    const TListText &L = Lists.List(List);
    for (std::size_t S = 0; S < L.Sections.size(); ++S) {
      if (Map.IsEntry(List, S)) continue;
      std::string Page, Id;
      if (!Map.Place(TSiteTarget{List, false, S}, Page, Id)) continue;
      Ok = Ok && Add(Utf8(Map.Heading(List, S)), "Guide", Page + "#" + Id);
    }
  }
  // The category pages of the interrupt list: sections.
  std::map<char, bool> Categories;
  for (std::size_t S = 0; S < Lists.Interrupts.Sections.size(); ++S)
    if (Map.IsEntry(SITE_INTERRUPTS, S)) Categories[Lists.Interrupts.Sections[S].Category] = true;
  for (const auto &C : Categories) {
    char Hex[3];
    const char *Digits = "0123456789ABCDEF";
    unsigned char U = static_cast<unsigned char>(C.first);
    Hex[0] = Digits[U >> 4], Hex[1] = Digits[U & 15], Hex[2] = '\0';
    Ok = Ok && Add("Category " + Utf8(std::string(1, C.first)), "Section", std::string("cat-") + Hex + ".html");
  }
  std::size_t Size = 0;
  const char *Bytes = nullptr;
  Ok = Ok && Db.Exec("COMMIT;") && (Bytes = Db.Bytes(Size)) != nullptr;
  if (!Ok) {
    Why = "SQLite: " + Db.Error();
    return false;
  }
  if (!TreeWriteFile(File, Bytes, Size)) {
    Why = "cannot write " + File;
    return false;
  }
  return true;
}

void WaitingForDocset() {
  static const char Note[] = "intshow: waiting for another build of this docset to end...";
  ConsoleWriteHostLine(Note, sizeof Note - 1);
}

}  // namespace

bool BuildDocset(const std::string &Dir, std::size_t &Rows, std::string &Why) {
  if (!SQL_AVAILABLE) {
    Why = "this build of intshow has no SQLite";
    return false;
  }
  if (TreeKind(Dir) == TREE_NONE && !TreeMakeFolder(Dir)) {
    Why = "cannot make the folder " + Dir;
    return false;
  }
  std::string Parent;
  if (!TreeFullName(Dir, Parent) || TreeKind(Parent) != TREE_FOLDER) {
    Why = "not a folder: " + Dir;
    return false;
  }
  const std::string Root = Parent + "/" + DOCSET_NAME, New = Parent + "/." + DOCSET_NAME + ".intshow-new",
                    Old = Parent + "/." + DOCSET_NAME + ".intshow-old";
  TFileLock Lock = TreeLock(Parent + "/." + DOCSET_NAME + ".intshow-lock", WaitingForDocset);
  if (Lock == NO_FILE_LOCK) {
    Why = "cannot take the lock of " + Root;
    return false;
  }
  struct TRelease {
    TFileLock L;
    ~TRelease() { FileUnlock(L); }
  } Release{Lock};
  // What a build that was stopped left: its new docset goes; an earlier
  // docset moved aside comes back when none took its place, else goes.
  if (TreeKind(New) == TREE_FOLDER) RemoveTree(New);
  if (TreeKind(Old) == TREE_FOLDER) {
    if (TreeKind(Root) == TREE_NONE) TreeRename(Old, Root);
    else RemoveTree(Old);
  }
  if (TreeKind(New) != TREE_NONE || TreeKind(Old) != TREE_NONE || (TreeKind(Root) != TREE_NONE && TreeKind(Root) != TREE_FOLDER)) {
    Why = "something that is not the docset's is in the way in " + Parent;
    return false;
  }

  static TSiteLists Lists;  // large: kept off the stack
  if (!LoadSiteLists(Lists, Why)) return false;
  TSiteMap Map(Lists);
  std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  const std::string Contents = New + "/Contents", Resources = Contents + "/Resources";
  bool Ok = TreeMakeFolder(New) && TreeMakeFolder(Contents) && TreeMakeFolder(Resources) &&
            TreeWriteFile(Contents + "/Info.plist", INFO_PLIST) &&
            TreeWriteFile(New + "/icon.png", reinterpret_cast<const char *>(ICON), sizeof ICON);
  if (!Ok) Why = "cannot write " + New;
  Ok = Ok && SearchIndex(Lists, Map, *Resolver, Resources + "/docSet.dsidx", Rows, Why) &&
       TreeMakeFolder(Resources + "/Documents") && WriteSitePages(Lists, *Resolver, Resources + "/Documents", Why) &&
       TreeSyncFolder(Resources + "/Documents") && TreeSyncFolder(Resources) &&
       TreeSyncFolder(Contents) && TreeSyncFolder(New);
  if (Ok && BreakPending()) {
    Why = "interrupted";
    Ok = false;
  }
  if (!Ok) {
    if (Why.empty()) Why = "cannot write " + New;
    if (TreeKind(New) == TREE_FOLDER) RemoveTree(New);
    return false;
  }

  // The switch, as the site's.
  std::string Earlier;
  if (!TreeSwitch(New, Root, Old, Earlier)) {
    Why = "cannot put the new docset in place of " + Root;
    RemoveTree(New);
    return false;
  }
  TreeSyncFolder(Parent);
  if (!Earlier.empty()) RemoveTree(Earlier);
  return true;
}
