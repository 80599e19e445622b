#include "shell/unsaved_words.h"

#include <exception>
#include <filesystem>

#include "console/error_numbers.h"
#include "storage/recovery_file.h"

namespace kivo {

namespace {

namespace fs = std::filesystem;

// Writes a recovery file of the tables when they hold unkept words, and
// remembers them as kept. Returns its path, or "" when none was needed;
// throws std::runtime_error with the reason when it could not be written.
fs::path KeepNow(VocabularyState& vocabulary, std::vector<std::string>& notices) {
  if (!vocabulary.KeepsRecoveryFiles ||
      !vocabulary.Kept.HasUnkeptWords(vocabulary.WordTable, vocabulary.QuestionWordTable)) {
    return {};
  }
  std::string pruning;
  fs::path folder = RecoveryFolder();
  fs::path path = WriteRecoveryFile(folder, vocabulary.WordTable, vocabulary.QuestionWordTable, &pruning);
  vocabulary.Kept.Remember(vocabulary.WordTable, vocabulary.QuestionWordTable);
  if (!pruning.empty()) {
    notices.push_back("old recovery files in " + folder.string() + " could not be listed: " + pruning);
  }
  return path;
}

}  // namespace

std::string KeepUnsavedWords(VocabularyState& vocabulary, std::vector<std::string>& notices) {
  try {
    return KeepNow(vocabulary, notices).string();
  } catch (const std::exception& error) {
    fs::path folder = RecoveryFolder();
    std::string where = folder.empty() ? std::string("a recovery file") : folder.string();
    notices.push_back("unsaved words could not be kept in " + where + ": " + error.what());
  }
  return {};
}

void KeepUnsavedWordsOrStop(VocabularyState& vocabulary, std::vector<std::string>& notices) {
  try {
    KeepNow(vocabulary, notices);
  } catch (const std::exception&) {
    RaiseError(kErrorDeviceIo);
  }
}

}  // namespace kivo
