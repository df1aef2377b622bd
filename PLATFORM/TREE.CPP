// The switch of two folders, on the calls each system gives (POSIX/TREE.CPP,
// WIN32/TREE.CPP).
#include "PLATFORM/TREE.H"

bool TreeSwitch(const std::string &New, const std::string &Root, const std::string &Aside, std::string &Earlier) {
  Earlier.clear();
  if (TreeKind(Root) == TREE_NONE) return TreeRename(New, Root);
  if (TREE_EXCHANGE_SUPPORTED) {
    if (!TreeExchange(New, Root)) return false;
    Earlier = New;
    return true;
  }
  if (!TreeRename(Root, Aside)) return false;
  if (!TreeRename(New, Root)) {
    TreeRename(Aside, Root);
    return false;
  }
  Earlier = Aside;
  return true;
}
