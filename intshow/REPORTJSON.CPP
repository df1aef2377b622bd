#include "REPORTJSON.H"

#include <map>
#include <memory>
#include <vector>

#include "CHECK.H"
#include "COMMON/JSON.H"
#include "DIFF.H"
#include "PLATFORM/CODEPAGE.H"

namespace {

// The version of both documents' layout: a field taken away or changed in
// meaning makes it the next.
const long long REPORT_VERSION = 1;

std::string Utf8(const std::string &Cp437) {
  std::string Out;
  Cp437ToUtf8(Cp437.data(), Cp437.size(), Out);
  return Out;
}

const char *ChangeName(TChangeKind K) {
  switch (K) {
    case CHANGE_ADDED: return "added";
    case CHANGE_REMOVED: return "removed";
    case CHANGE_CHANGED: return "changed";
    case CHANGE_MOVED: return "moved";
  }
  return "changed";
}

TJson Lines(const std::vector<std::string> &Text) {
  TJson A = TJson::Array();
  for (const std::string &L : Text) A.Push(TJson::Text(Utf8(L)));
  return A;
}

}  // namespace

int RunCheckJson(const std::string &Spec, const std::string &Dir, std::string &Out, std::string &Why) {
  std::set<std::string> Kinds;
  std::vector<TFinding> Found;
  std::unique_ptr<TSiteLists> Lists(new TSiteLists);  // large: kept off the stack
  if (!LoadAndCheck(Spec, Dir, *Lists, Kinds, Found, Why)) return 2;

  TJson Doc = TJson::Object();
  Doc.Set("format", TJson::Text("intshow-check"));
  Doc.Set("version", TJson::Number(REPORT_VERSION));
  TJson Checked = TJson::Array();
  for (const std::string &K : Kinds) Checked.Push(TJson::Text(K));
  Doc.Set("kinds", std::move(Checked));
  TJson Files = TJson::Array();
  long long FileCount = 0;
  for (int L = SITE_INTERRUPTS; L < COMPANION_COUNT; L = L == SITE_INTERRUPTS ? 0 : L + 1) {
    if (L != SITE_INTERRUPTS && !Lists->HasCompanion[L]) continue;
    Files.Push(TJson::Text(Lists->Host(L)));
    ++FileCount;
  }
  Doc.Set("files", std::move(Files));
  TJson Findings = TJson::Array();
  long long Warnings = 0, Notes = 0;
  for (const TFinding &F : Found) {
    (F.Note ? Notes : Warnings) += 1;
    const TListText &T = Lists->List(F.List);
    TJson J = TJson::Object();
    J.Set("file", TJson::Text(Lists->Host(F.List)));
    J.Set("line", TJson::Number(static_cast<long long>(F.Line)));
    J.Set("column", TJson::Number(static_cast<long long>(F.Column)));
    J.Set("severity", TJson::Text(F.Note ? "note" : "warning"));
    J.Set("kind", TJson::Text(F.Kind));
    J.Set("message", TJson::Text(Utf8(F.Text)));
    J.Set("text", F.Line >= 1 && F.Line <= T.Lines.size() ? TJson::Text(Utf8(T.Line(F.Line - 1))) : TJson::Null());
    Findings.Push(std::move(J));
  }
  Doc.Set("findings", std::move(Findings));
  TJson Summary = TJson::Object();
  Summary.Set("warnings", TJson::Number(Warnings));
  Summary.Set("notes", TJson::Number(Notes));
  Summary.Set("files", TJson::Number(FileCount));
  Doc.Set("summary", std::move(Summary));
  Out = Doc.Dump();
  return Found.empty() ? 0 : 1;
}

int RunDiffJson(const std::string &OldDir, const std::string &NewDir, bool Verbose, std::string &Out,
                std::string &Why) {
  std::unique_ptr<TSiteLists> Old(new TSiteLists), New(new TSiteLists);  // large: kept off the stack
  std::vector<TChange> Changes;
  if (!LoadAndDiff(OldDir, NewDir, *Old, *New, Changes, Why)) return 2;

  TJson Doc = TJson::Object();
  Doc.Set("format", TJson::Text("intshow-diff"));
  Doc.Set("version", TJson::Number(REPORT_VERSION));
  Doc.Set("old", TJson::Text(OldDir));
  Doc.Set("new", TJson::Text(NewDir));
  // The summary, group by group in the order of the changes.
  std::vector<std::string> Groups;
  std::map<std::string, std::map<std::string, long long>> Counts;
  for (const TChange &C : Changes) {
    if (Counts.find(C.Group) == Counts.end()) Groups.push_back(C.Group);
    ++Counts[C.Group][ChangeName(C.Kind)];
  }
  TJson Summary = TJson::Array();
  for (const std::string &G : Groups) {
    TJson S = TJson::Object();
    S.Set("group", TJson::Text(Utf8(G)));
    for (const char *K : {"added", "removed", "changed", "moved"}) S.Set(K, TJson::Number(Counts[G][K]));
    Summary.Push(std::move(S));
  }
  Doc.Set("summary", std::move(Summary));
  TJson List = TJson::Array();
  for (const TChange &C : Changes) {
    TJson J = TJson::Object();
    J.Set("change", TJson::Text(ChangeName(C.Kind)));
    J.Set("what", TJson::Text(C.Table ? "table" : "entry"));
    J.Set("group", TJson::Text(Utf8(C.Group)));
    J.Set("label", TJson::Text(Utf8(C.Label)));
    J.Set("old_file", C.OldLine != 0 ? TJson::Text(Old->Host(C.List)) : TJson::Null());
    J.Set("old_line", C.OldLine != 0 ? TJson::Number(static_cast<long long>(C.OldLine)) : TJson::Null());
    J.Set("new_file", C.NewLine != 0 ? TJson::Text(New->Host(C.List)) : TJson::Null());
    J.Set("new_line", C.NewLine != 0 ? TJson::Number(static_cast<long long>(C.NewLine)) : TJson::Null());
    if (Verbose) {
      J.Set("old_text", Lines(C.OldText));
      J.Set("new_text", Lines(C.NewText));
      J.Set("diff", C.Kind == CHANGE_CHANGED ? TJson::Text(Utf8(UnifiedDiff(C.OldText, C.NewText))) : TJson::Null());
    }
    List.Push(std::move(J));
  }
  Doc.Set("changes", std::move(List));
  Out = Doc.Dump();
  return Changes.empty() ? 0 : 1;
}
