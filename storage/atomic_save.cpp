// The temporary of a save, its final rename and its removal.
#include "storage/atomic_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "storage/interrupted_calls.h"

namespace kivo {

namespace {

// As many links as the system itself follows before it reports a loop.
constexpr int kMostLinksFollowed = 40;

// What every temporary's name ends with: the mark, then the six letters and
// digits that mkostemp puts in place of the X.
constexpr std::string_view kTemporaryMark = "tmp-kivo-";
constexpr std::size_t kUniqueLetters = 6;
// Names taken by a cleaning save in the instant between another save's
// creation of its temporary and its lock are given up for new ones.
constexpr int kNamingAttempts = 8;

// The save in progress. Made once and never destroyed, so that it is still
// there for the exit handler whatever else the exit has torn down.
struct UnfinishedSave {
  std::mutex Lock;
  std::string Temporary;   // "" when no save is in progress
  // A second descriptor of the temporary, which keeps its lock from the
  // close of the written descriptor until the rename or the removal.
  int LockHolder = -1;
};

void ReleaseLock(UnfinishedSave& save) {
  if (save.LockHolder >= 0) close(save.LockHolder);
  save.LockHolder = -1;
}

int UnlinkName(const std::string& name) { return RetryInterrupted([&] { return unlink(name.c_str()); }); }

// Whether `fd` is still the file that `name` names.
enum class Naming { Same, Other, Unknown };
Naming NamingOf(int fd, const std::string& name) {
  struct stat open {}, named {};
  if (fstat(fd, &open) != 0) return Naming::Unknown;
  if (lstat(name.c_str(), &named) != 0) return errno == ENOENT ? Naming::Other : Naming::Unknown;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino ? Naming::Same : Naming::Other;
}

#ifdef __EMSCRIPTEN__
// The web edition is one program in one page: no other save can be running,
// and its in-browser file system has no locks.
bool LockAsOurs(int, const std::string&) { return true; }
void RemoveAbandonedTemporaries(const std::string&) {}
#else
// Locks the new temporary for this save. False when a cleaning save got it
// first (and removed its name): another name is needed. A file system
// without locks leaves it unlocked; no cleaning save can take it there
// either. A name that cannot be looked at is taken to be this save's: the
// writes will tell.
bool LockAsOurs(int fd, const std::string& name) {
  if (RetryInterrupted([&] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0) return errno != EWOULDBLOCK;
  return NamingOf(fd, name) != Naming::Other;
}

// Removes a temporary whose save no longer runs: its lock is free.
void TakeIfAbandoned(const std::string& name) {
  int fd = RetryInterrupted([&] { return open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && NamingOf(fd, name) == Naming::Same) UnlinkName(name);
  close(fd);
}

// The temporaries of saves killed before they could remove them. A folder
// that cannot be listed leaves them for a later save: that is no reason to
// refuse this one.
void RemoveAbandonedTemporaries(const std::string& folder) {
  std::error_code error;
  std::vector<std::string> found;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (IsSaveTemporaryName(entry->path().filename().string())) found.push_back(entry->path().string());
  }
  for (const std::string& name : found) TakeIfAbandoned(name);
}
#endif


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
  if (RetryInterrupted([&] { return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE); }) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (RetryInterrupted([&] { return link(from.c_str(), to.c_str()); }) == 0) {
    // The file is in place; a temporary name that stays is still a failure.
    return UnlinkName(from) == 0 ? 0 : errno;
  }
  // EMLINK cannot mean too many links for a new temporary; it is how the web
  // edition's in-browser file system says it has no second names at all.
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
  // No second names either: the narrowest window that remains.
  struct stat info {};
  if (lstat(to.c_str(), &info) == 0) return EEXIST;
  return RetryInterrupted([&] { return rename(from.c_str(), to.c_str()); }) == 0 ? 0 : errno;
}

// Creates and locks a temporary named `pattern` (ending in XXXXXX, which
// become its unique letters); -1 with errno set on failure.
int CreateLockedTemporary(std::string& pattern) {
  const std::string model = pattern;
  for (int attempt = 0; attempt < kNamingAttempts; ++attempt) {
    int fd = RetryInterrupted([&] {
      pattern = model;
      return mkostemp(pattern.data(), O_CLOEXEC);
    });
    if (fd < 0 || LockAsOurs(fd, pattern)) return fd;
    // A cleaning save holds it; whichever of the two removes it first does.
    if (NamingOf(fd, pattern) == Naming::Same) UnlinkName(pattern);
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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

bool IsSaveTemporaryName(const std::string& name) {
  if (name.size() < kTemporaryMark.size() + kUniqueLetters) return false;
  std::string_view tail = std::string_view(name).substr(name.size() - kTemporaryMark.size() - kUniqueLetters);
  if (!tail.starts_with(kTemporaryMark)) return false;
  tail.remove_prefix(kTemporaryMark.size());
  for (char c : tail) {
    bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

int CreateUnfinishedTemporary(const std::string& target, std::string& temporary) {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.Lock);
  RemoveAbandonedTemporaries(FolderOf(target));
  const std::string unique(kUniqueLetters, 'X');
  std::string pattern = target + "." + std::string(kTemporaryMark) + unique;
  int fd = CreateLockedTemporary(pattern);
  if (fd < 0 && errno == ENAMETOOLONG) {
    // The target's own name is near the longest the folder allows.
    pattern = FolderOf(target) + "/." + std::string(kTemporaryMark) + unique;
    fd = CreateLockedTemporary(pattern);
  }
  if (fd < 0) return -1;
  temporary = pattern;
  save.Temporary = pattern;
  save.LockHolder = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return fd;
}

int CommitTemporary(const std::string& temporary, const std::string& target, Replacing replacing) {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.Lock);
  // Removed meanwhile by RemoveUnfinishedTemporaryFile: the program is ending.
  if (save.Temporary != temporary) return ENOENT;
  int failure = 0;
  if (replacing == Replacing::Allowed) {
    if (RetryInterrupted([&] { return rename(temporary.c_str(), target.c_str()); }) != 0) failure = errno;
  } else {
    failure = RenameWithoutReplacing(temporary, target);
  }
  if (failure == 0) {
    save.Temporary.clear();
    ReleaseLock(save);
  }
  return failure;
}

void DropTemporary(const std::string& temporary) {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.Lock);
  UnlinkName(temporary);
  if (save.Temporary == temporary) {
    save.Temporary.clear();
    ReleaseLock(save);
  }
}

void RemoveUnfinishedTemporaryFile() {
  UnfinishedSave& save = Unfinished();
  std::lock_guard guard(save.Lock);
  if (save.Temporary.empty()) return;
  UnlinkName(save.Temporary);
  save.Temporary.clear();
  ReleaseLock(save);
}

}  // namespace kivo
