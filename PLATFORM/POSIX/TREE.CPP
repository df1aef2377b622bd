// POSIX half: may assume a POSIX.1-2008 system (openat and the other *at
// calls, O_CLOEXEC, O_NOFOLLOW, st_mtim, sigaction) with the BSD flock;
// what only Linux has stands behind #if defined(__linux__).
// Folders written whole and put in place in one step.
#include "PLATFORM/TREE.H"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PLATFORM/SYSTABLE.H"

#if defined(__linux__) && defined(RENAME_EXCHANGE)
const bool TREE_EXCHANGE_SUPPORTED = true;
#else
const bool TREE_EXCHANGE_SUPPORTED = false;
#endif

void TreeSplit(const std::string &Name, std::string &Folder, std::string &Last) {
  std::string N = Name;
  while (N.size() > 1 && N.back() == '/') N.pop_back();
  std::size_t Slash = N.rfind('/');
  if (Slash == std::string::npos) {
    Folder = ".";
    Last = N;
  } else {
    Folder = Slash == 0 ? "/" : N.substr(0, Slash);
    Last = N.substr(Slash + 1);
  }
}

bool TreeFullName(const std::string &Name, std::string &Full) {
  if (Name.empty()) return false;
  char Buffer[PATH_MAX];
  // A folder (or a link to one) is resolved whole.
  struct stat St;
  if (SysStat(Name.c_str(), &St) == 0 && S_ISDIR(St.st_mode)) {
    if (SysRealpath(Name.c_str(), Buffer) == nullptr) return false;
    Full = Buffer;
    return true;
  }
  std::string Folder, Last;
  TreeSplit(Name, Folder, Last);
  if (Last == "." || Last == ".." || Last.empty()) return false;
  if (SysRealpath(Folder.c_str(), Buffer) == nullptr) return false;
  Full = Buffer;
  if (Full.back() != '/') Full += '/';
  Full += Last;
  return true;
}

TTreeKind TreeKind(const std::string &Name) {
  struct stat St;
  if (SysLstat(Name.c_str(), &St) != 0) return errno == ENOENT ? TREE_NONE : TREE_OTHER;
  if (S_ISREG(St.st_mode)) return TREE_FILE;
  if (S_ISDIR(St.st_mode)) return TREE_FOLDER;
  return TREE_OTHER;
}

bool TreeMakeFolder(const std::string &Name) { return SysMkdir(Name.c_str(), 0777) == 0; }

bool TreeWriteFile(const std::string &Name, const std::string &Bytes) {
  return TreeWriteFile(Name, Bytes.data(), Bytes.size());
}

bool TreeWriteFile(const std::string &Name, const char *Bytes, std::size_t Size) {
  int Fd = SysOpen(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (Fd < 0) return false;
  bool Ok = true;
  for (std::size_t Done = 0; Ok && Done < Size;) {
    ssize_t N = SysWrite(Fd, Bytes + Done, Size - Done);
    if (N < 0 && errno == EINTR) continue;
    Ok = N > 0;
    if (Ok) Done += static_cast<std::size_t>(N);
  }
  Ok = Ok && SysFsync(Fd) == 0;
  Ok = SysClose(Fd) == 0 && Ok;
  if (!Ok) (void)SysUnlink(Name.c_str());
  return Ok;
}

bool TreeReadFile(const std::string &Name, std::string &Bytes, std::size_t Max) {
  int Fd = SysOpen(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
  if (Fd < 0) return false;
  struct stat St;
  bool Ok = SysFstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && static_cast<unsigned long long>(St.st_size) <= Max;
  Bytes.clear();
  char Block[16384];
  while (Ok) {
    ssize_t N = SysRead(Fd, Block, sizeof Block);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      Ok = N == 0;
      break;
    }
    Bytes.append(Block, static_cast<std::size_t>(N));
    Ok = Bytes.size() <= Max;
  }
  SysClose(Fd);
  return Ok;
}

bool TreeList(const std::string &Name, std::vector<std::string> &Names) {
  Names.clear();
  int Fd = SysOpen(Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (Fd < 0) return false;
  DIR *Dir = SysFdopendir(Fd);
  if (Dir == nullptr) {
    SysClose(Fd);
    return false;
  }
  errno = 0;
  for (struct dirent *E; (E = SysReaddir(Dir)) != nullptr; errno = 0) {
    std::string N = E->d_name;
    if (N != "." && N != "..") Names.push_back(N);
  }
  bool Ok = errno == 0;
  SysClosedir(Dir);
  return Ok;
}

bool TreeRemoveFile(const std::string &Name) {
  struct stat St;
  if (SysLstat(Name.c_str(), &St) != 0) return errno == ENOENT;
  if (S_ISDIR(St.st_mode)) return false;
  return SysUnlink(Name.c_str()) == 0 || errno == ENOENT;
}

bool TreeRemoveFolder(const std::string &Name) { return SysRmdir(Name.c_str()) == 0; }

bool TreeRename(const std::string &From, const std::string &To) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  return SysRenameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0;
#else
  struct stat St;
  if (SysLstat(To.c_str(), &St) == 0) return false;
  return SysRename(From.c_str(), To.c_str()) == 0;
#endif
}

bool TreeReplace(const std::string &From, const std::string &To) {
  return SysRename(From.c_str(), To.c_str()) == 0;
}

bool TreeExchange(const std::string &A, const std::string &B) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  return SysRenameat2(AT_FDCWD, A.c_str(), AT_FDCWD, B.c_str(), RENAME_EXCHANGE) == 0;
#else
  (void)A, (void)B;
  return false;
#endif
}

bool TreeSyncFolder(const std::string &Name) {
  int Fd = SysOpen(Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (Fd < 0) return false;
  bool Ok = SysFsync(Fd) == 0;
  return SysClose(Fd) == 0 && Ok;
}

TFileLock TreeLock(const std::string &Host, void (*Waiting)()) {
  const int Flags = O_CLOEXEC | O_NOFOLLOW;
  int Fd = SysOpen(Host.c_str(), Flags | O_RDWR | O_CREAT | O_EXCL, static_cast<mode_t>(0666));
  if (Fd >= 0) {
    // Readable by all, so that every user who builds here can lock it; it
    // never holds anything.
    struct stat St;
    if (SysFstat(Fd, &St) == 0) (void)SysFchmod(Fd, (St.st_mode & 0777) | 0444);
  } else if (errno == EEXIST) {
    Fd = SysOpen(Host.c_str(), Flags | O_RDWR, static_cast<mode_t>(0));
    if (Fd < 0 && (errno == EACCES || errno == EROFS)) Fd = SysOpen(Host.c_str(), Flags | O_RDONLY, static_cast<mode_t>(0));
  }
  if (Fd < 0) return NO_FILE_LOCK;
  struct stat St;
  // A second name of the file (a hard link) would make whatever ends up
  // writing to the lock file write to that other file too.
  bool Ok = SysFstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_nlink == 1;
  if (Ok && SysFlock(Fd, LOCK_EX | LOCK_NB) != 0) {
    Ok = errno == EWOULDBLOCK || errno == EINTR;
    if (Ok && Waiting != nullptr) Waiting();
    while (Ok && SysFlock(Fd, LOCK_EX) != 0) Ok = errno == EINTR;
  }
  if (!Ok) {
    SysClose(Fd);
    return NO_FILE_LOCK;
  }
  return Fd;
}
