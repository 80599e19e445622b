// The temporary of a save, its final rename and its removal.
#include "storage/atomic_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace kivo {

namespace {

// As many links as the system itself follows before it reports a loop.
constexpr int kMostLinksFollowed = 40;

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The save in progress. Made once and never destroyed, so that it is still
// there for the exit handler whatever else the exit has torn down.
struct UnfinishedSave {
  std::mutex lock;
  std::string temporary;   // "" when no save is in progress
};

UnfinishedSave& Unfinished() {
  static UnfinishedSave& save = [] () -> UnfinishedSave& {
    UnfinishedSave& made = *std::make_unique<UnfinishedSave>().release();   // released on purpose
    std::atexit(RemoveUnfinishedTemporaryFile);
    return made;
  }();
  return save;
}

// rename that never replaces: renameat2 where the file system has it, else
// a second name made with link (which fails on an existing name) and the
// temporary's name removed, else a look just before the rename.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  // EMLINK cannot mean too many links for a new temporary; it is how the web
  // edition's in-browser file system says it has no second names at all.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
  // No second names either: the narrowest window that remains.
  struct stat info {};
  if (lstat(to.c_str(), &info) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::optional<std::string> SaveTargetOf(const std::string& name) {
  std::string path = name;
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> text(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    ssize_t length = readlink(path.c_str(), text.data(), text.size());
    // Unreadable, or changed meanwhile: the open decides.
    if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return path;
    std::string link(text.data(), static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  return std::nullopt;
}

int CreateUnfinishedTemporary(const std::string& target, std::string& temporary) {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.lock);
  std::string pattern = target + ".tmpXXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0 && errno == ENAMETOOLONG) {
    // The target's own name is near the longest the folder allows.
    pattern = FolderOf(target) + "/.kvtmpXXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
  }
  if (fd < 0) return -1;
  temporary = pattern;
  save.temporary = pattern;
  return fd;
}

int CommitTemporary(const std::string& temporary, const std::string& target, Replacing replacing) {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.lock);
  // Removed meanwhile by RemoveUnfinishedTemporaryFile: the program is ending.
  if (save.temporary != temporary) return ENOENT;
  int failure = 0;
  if (replacing == Replacing::Allowed) {
    if (rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  } else {
    failure = RenameWithoutReplacing(temporary, target);
  }
  if (failure == 0) save.temporary.clear();
  return failure;
}

void DropTemporary(const std::string& temporary) {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.lock);
  unlink(temporary.c_str());
  if (save.temporary == temporary) save.temporary.clear();
}

void RemoveUnfinishedTemporaryFile() {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.lock);
  if (save.temporary.empty()) return;
  unlink(save.temporary.c_str());
  save.temporary.clear();
}

}  // namespace kivo
