#include "storage/recovery_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <vector>

#include "console/random_clock.h"
#include "console/error_numbers.h"
#include "storage/interrupted_calls.h"
#include "storage/vocabulary_file.h"

namespace kivo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "RECOVERED-";
constexpr std::string_view kExtension = ".KV";
constexpr std::size_t kStampLength = 15;   // YYYYMMDD-HHMMSS

// Where a recovery file stands among the others: its time stamp, then its
// suffix number (1 for none), so that "-10" comes after "-9".
struct RecoveryOrder {
  std::string Stamp;
  unsigned long Sequence = 1;
  // Spelled out: the web edition's standard library has no <=> for strings.
  bool operator<(const RecoveryOrder& other) const {
    return std::tie(Stamp, Sequence) < std::tie(other.Stamp, other.Sequence);
  }
};

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The order of a file named like a recovery file; nothing for any other name.
std::optional<RecoveryOrder> OrderOf(const std::string& name) {
  std::string_view rest = name;
  if (!rest.starts_with(kPrefix) || !rest.ends_with(kExtension)) return std::nullopt;
  rest.remove_prefix(kPrefix.size());
  rest.remove_suffix(kExtension.size());
  if (rest.size() < kStampLength) return std::nullopt;
  std::string_view stamp = rest.substr(0, kStampLength), suffix = rest.substr(kStampLength);
  if (!AllDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !AllDigits(stamp.substr(9))) return std::nullopt;
  RecoveryOrder order{std::string(stamp)};
  if (!suffix.empty()) {
    if (suffix[0] != '-' || !AllDigits(suffix.substr(1)) || suffix.size() > 10) return std::nullopt;
    order.Sequence = std::stoul(std::string(suffix.substr(1)));
  }
  return order;
}

struct RecoveryEntry {
  RecoveryOrder Order;
  fs::path Path;
};

// One reading of the folder; `error` says why it stopped early.
std::vector<RecoveryEntry> ReadRecoveryFolder(const fs::path& folder, std::error_code& error) {
  std::vector<RecoveryEntry> entries;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    auto order = OrderOf(entry->path().filename().string());
    std::error_code notRegular;
    if (order && entry->is_regular_file(notRegular)) entries.push_back({*order, entry->path()});
  }
  return entries;
}

// The recovery files in `folder`, oldest first; empty with `error` set when
// the folder could not be read to its end. An interrupted reading is begun
// again.
std::vector<RecoveryEntry> ListRecoveryFiles(const fs::path& folder, std::error_code& error) {
  std::vector<RecoveryEntry> entries;
  do {
    error.clear();
    entries = ReadRecoveryFolder(folder, error);
  } while (error == std::errc::interrupted);
  // No folder yet is no recovery file yet.
  if (error == std::errc::no_such_file_or_directory) error.clear();
  if (error) return {};
  std::sort(entries.begin(), entries.end(),
            [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.Order < b.Order; });
  return entries;
}

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

// The names a new recovery file may take, in turn: the stamp of now, then
// "-2", "-3", ... for programs ending in the same second.
fs::path CandidateName(const fs::path& folder, const std::string& stamp, int sequence) {
  return folder / (std::string(kPrefix) + stamp + (sequence == 1 ? "" : "-" + std::to_string(sequence)) +
                   std::string(kExtension));
}

// Writes the whole file under a temporary name and gives it its name only
// when complete, never replacing a file: an end cut short leaves no empty or
// unfinished recovery file, and two programs ending in the same second take
// two names. Returns false when `path` was taken meanwhile.
bool WriteUnderNewName(const fs::path& path, const VocabularyTable& words, const VocabularyTable& questions) {
  RecordFile file;
  try {
    file.Open(path.string(), FileMode::Output, Replacing::Never);
    WriteVocabulary(file, words, questions, [] { return std::pair{TimeText(), DateText()}; }, nullptr);
    return file.Close();
  } catch (const RaisedError& error) {
    file.Discard();
    throw std::runtime_error(ErrorText(error.Number));
  }
}

void CreateFolder(const fs::path& folder) {
  std::error_code error;
  do {
    error.clear();
    fs::create_directories(folder, error);
  } while (error == std::errc::interrupted);
  if (error) throw std::runtime_error(error.message());
}

// Whether a recovery file holds a vocabulary: it loads to its last row.
bool HoldsVocabulary(const fs::path& path) {
  RecordFile file;
  VocabularyTable words(kWordCapacity);
  VocabularyTable questions(kQuestionWordCapacity);
  try {
    file.Open(path.string(), FileMode::Input);
    ReadVocabulary(file, words, questions, {});
  } catch (const RaisedError&) {
    return false;
  }
  return true;
}

// Keeps the newest `kept` files that hold a vocabulary and removes older
// ones. Only those are counted, so that empty files never push out one that
// holds words: an empty file holds nothing to recover (earlier versions
// claimed a name by creating the file empty and could end before writing
// it) and goes. A file that holds something that does not load is neither
// counted nor removed. Returns why the folder could not be read, or "".
std::string RemoveAllButNewest(const fs::path& folder, std::size_t kept) {
  std::error_code error;
  std::vector<RecoveryEntry> entries = ListRecoveryFiles(folder, error);
  if (error) return error.message();
  std::size_t counted = 0;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    std::uintmax_t size = fs::file_size(entry->Path, error);
    if (error) continue;
    bool remove = false;
    if (size == 0) {
      remove = true;
    } else if (HoldsVocabulary(entry->Path)) {
      remove = ++counted > kept;
    }
    if (remove) fs::remove(entry->Path, error);
  }
  return {};
}

}  // namespace

fs::path RecoveryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && fs::path(state).is_absolute()) return fs::path(state) / "kivotalk";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "state" / "kivotalk";
  return {};
}

fs::path NewestRecoveryFile(const fs::path& folder, std::error_code& error) {
  std::vector<RecoveryEntry> entries = ListRecoveryFiles(folder, error);
  // An empty file holds nothing to recover.
  for (auto entry = entries.rbegin(); !error && entry != entries.rend(); ++entry) {
    std::uintmax_t size = fs::file_size(entry->Path, error);
    if (error == std::errc::no_such_file_or_directory) error.clear();   // removed meanwhile
    if (!error && size > 0) return entry->Path;
  }
  return {};
}

fs::path WriteRecoveryFile(const fs::path& folder, const VocabularyTable& words, const VocabularyTable& questions,
                           std::string* pruningProblem) {
  if (folder.empty()) throw std::runtime_error("neither XDG_STATE_HOME nor HOME is set");
  CreateFolder(folder);
  const std::string stamp = LocalStamp();
  for (int sequence = 1; sequence < 1000; ++sequence) {
    fs::path path = CandidateName(folder, stamp, sequence);
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found) continue;
    if (!WriteUnderNewName(path, words, questions)) continue;
    // The file is written: whatever the pruning meets is no failure of it.
    std::string problem = RemoveAllButNewest(folder, kRecoveryFilesKept);
    if (pruningProblem) *pruningProblem = problem;
    return path;
  }
  throw std::runtime_error("no free name");
}

}  // namespace kivo
