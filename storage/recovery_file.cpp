#include "storage/recovery_file.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <vector>

#include "console/random_clock.h"
#include "shell/error_table.h"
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
  std::string stamp;
  unsigned long sequence = 1;
  // Spelled out: the web edition's standard library has no <=> for strings.
  bool operator<(const RecoveryOrder& other) const {
    return std::tie(stamp, sequence) < std::tie(other.stamp, other.sequence);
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
    order.sequence = std::stoul(std::string(suffix.substr(1)));
  }
  return order;
}

struct RecoveryEntry {
  RecoveryOrder order;
  fs::path path;
};

// The recovery files in `folder`, oldest first.
std::vector<RecoveryEntry> ListRecoveryFiles(const fs::path& folder) {
  std::vector<RecoveryEntry> entries;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    auto order = OrderOf(entry.path().filename().string());
    if (order && entry.is_regular_file(error)) entries.push_back({*order, entry.path()});
  }
  std::sort(entries.begin(), entries.end(),
            [](const RecoveryEntry& a, const RecoveryEntry& b) { return a.order < b.order; });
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
    throw std::runtime_error(ErrorText(error.number));
  }
}

void CreateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw std::runtime_error(error.message());
}

// An empty recovery file holds nothing to recover (earlier versions claimed
// a name by creating the file empty and could end before writing it): it
// is removed and does not count among the ones kept.
void RemoveAllButNewest(const fs::path& folder, std::size_t kept) {
  std::vector<RecoveryEntry> entries = ListRecoveryFiles(folder);
  std::error_code error;
  std::erase_if(entries, [&error](const RecoveryEntry& entry) {
    if (fs::file_size(entry.path, error) != 0 || error) return false;
    fs::remove(entry.path, error);
    return true;
  });
  if (entries.size() <= kept) return;
  for (std::size_t i = 0; i < entries.size() - kept; ++i) fs::remove(entries[i].path, error);
}

}  // namespace

fs::path RecoveryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && fs::path(state).is_absolute()) return fs::path(state) / "kivotalk";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "state" / "kivotalk";
  return {};
}

fs::path NewestRecoveryFile(const fs::path& folder) {
  std::vector<RecoveryEntry> entries = ListRecoveryFiles(folder);
  std::error_code error;
  // An empty file is a name claimed by a program that ended before writing.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (fs::file_size(entry->path, error) > 0 && !error) return entry->path;
  }
  return {};
}

fs::path WriteRecoveryFile(const fs::path& folder, const VocabularyTable& words, const VocabularyTable& questions) {
  if (folder.empty()) throw std::runtime_error("neither XDG_STATE_HOME nor HOME is set");
  CreateFolder(folder);
  const std::string stamp = LocalStamp();
  for (int sequence = 1; sequence < 1000; ++sequence) {
    fs::path path = CandidateName(folder, stamp, sequence);
    std::error_code error;
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found) continue;
    if (!WriteUnderNewName(path, words, questions)) continue;
    RemoveAllButNewest(folder, kRecoveryFilesKept);
    return path;
  }
  throw std::runtime_error("no free name");
}

std::string KeepUnsavedWords(ConversationState& state) {
  if (!state.KeepsRecoveryFiles || !state.Kept.HasUnkeptWords(state.WordTable, state.QuestionWordTable)) return {};
  fs::path folder = RecoveryFolder();
  try {
    fs::path path = WriteRecoveryFile(folder, state.WordTable, state.QuestionWordTable);
    state.Kept.Remember(state.WordTable, state.QuestionWordTable);
    return path.string();
  } catch (const std::exception& error) {
    std::string where = folder.empty() ? std::string("a recovery file") : folder.string();
    state.ExitNotices.push_back("unsaved words could not be kept in " + where + ": " + error.what());
  }
  return {};
}

}  // namespace kivo
