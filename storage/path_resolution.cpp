// Case-insensitive lookup of the names people type.
#include "storage/path_resolution.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "console/ascii.h"
#include "console/error_numbers.h"

namespace kivo {

std::string ApplyDefaultExtension(const std::string& name) {
  std::string upper = AsciiUpperCase(name);
  std::size_t tail = upper.size() < 4 ? upper.size() : 4;
  if (upper.find('.', upper.size() - tail) == std::string::npos) upper += ".KV";
  return upper;
}

namespace {

// The components between slashes; a leading slash gives an empty first one.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    std::size_t slash = path.find('/', begin);
    parts.emplace_back(path.substr(begin, slash == std::string_view::npos ? std::string_view::npos : slash - begin));
    if (slash == std::string_view::npos) return parts;
    begin = slash + 1;
  }
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;   // a link counts, even one that points nowhere
}

// `folder` (as found so far) and one more component, as a path to hand to
// the system.
std::string Join(const std::string& folder, const std::string& name, bool first) {
  if (first) return name;
  return folder + "/" + name;
}

// One listing of `folder`: the first entry in byte order that equals `name`
// apart from case. `failure` is the errno that ended the listing early, or 0.
std::optional<std::string> ListForMatch(const std::string& folder, const std::string& name, int& failure) {
  errno = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  failure = errno;
  if (!listing) return std::nullopt;
  errno = 0;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(listing.get())) {
    std::string_view candidate = entry->d_name;
    // std::string compares bytes as unsigned values: byte order.
    if (SameNameApartFromCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  failure = errno;   // before closedir, whose own failure does not matter
  return best;
}

// The first entry of `folder` in byte order that equals `name` apart from
// case; none when there is none or the folder may not be listed. A listing
// that the disk breaks off raises 57: what it did not show may be the file.
std::optional<std::string> FirstMatchApartFromCase(const std::string& folder, const std::string& name) {
  for (;;) {
    int failure = 0;
    std::optional<std::string> best = ListForMatch(folder, name, failure);
    if (failure == 0 || failure == ENOENT || failure == ENOTDIR || failure == EACCES) return best;
    if (failure != EINTR) RaiseError(kErrorDeviceIo);
  }
}

// The spelling of one component inside `folder`, by the order of
// preference; none when nothing there matches.
std::optional<std::string> FindComponent(const std::string& folder, bool first, const std::string& typed,
                                         const std::string& ruled) {
  if (typed.empty() || typed == "." || typed == "..") return typed;
  if (Exists(Join(folder, typed, first))) return typed;
  if (ruled != typed && Exists(Join(folder, ruled, first))) return ruled;
  return FirstMatchApartFromCase(first ? "." : (folder.empty() ? "/" : folder), ruled);
}

}  // namespace

bool SameNameApartFromCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpperCase(a[i]) != AsciiUpperCase(b[i])) return false;
  }
  return true;
}

std::string ResolvePath(std::string_view typed, std::string_view ruled) {
  // The rule may have added an extension; the as-typed spelling takes it too.
  std::string asTyped(typed);
  if (ruled.size() > typed.size()) asTyped += ruled.substr(typed.size());
  if (asTyped.size() != ruled.size()) asTyped = ruled;   // not the same name: only the rule's spelling counts
  if (Exists(asTyped)) return asTyped;

  const std::vector<std::string> typedParts = Components(asTyped);
  const std::vector<std::string> ruledParts = Components(ruled);
  std::string found;
  for (std::size_t i = 0; i < ruledParts.size(); ++i) {
    const bool first = i == 0;
    const std::string& typedPart = i < typedParts.size() ? typedParts[i] : ruledParts[i];
    std::optional<std::string> part = FindComponent(found, first, typedPart, ruledParts[i]);
    if (!part) {
      // Nothing matches: this component and the rest as the rule spells them.
      for (std::size_t j = i; j < ruledParts.size(); ++j) found = Join(found, ruledParts[j], j == 0);
      return found;
    }
    found = Join(found, *part, first);
  }
  return found;
}

std::string ResolvePath(std::string_view typed) { return ResolvePath(typed, AsciiUpperCase(std::string(typed))); }

}  // namespace kivo
