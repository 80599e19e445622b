#include "engine/program.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <string>
#include <utility>

#include "console/error_numbers.h"
#include "console/keyboard.h"
#include "console/random_clock.h"
#include "engine/commands.h"
#include "engine/conversation.h"
#include "engine/program_end.h"
#include "shell/unsaved_words.h"
#include "storage/atomic_save.h"
#include "storage/recovery_file.h"
#include "storage/vocabulary_file.h"

namespace kivo {

namespace {

std::string KeptNotice(const std::string& path) {
  return "unsaved words kept in " + path + " (kivo --recover loads them)";
}

std::vector<WordRow> RowsOf(const VocabularyTable& table) {
  std::vector<WordRow> rows;
  rows.reserve(static_cast<std::size_t>(table.Count()));
  for (int row = 1; row <= table.Count(); ++row) rows.push_back(table.Row(row));
  return rows;
}

void FillTable(VocabularyTable& table, const std::vector<WordRow>& rows) {
  table.ReplaceRows(static_cast<int>(rows.size()),
                    [&rows](int row, WordRow& cells) { cells = rows[static_cast<std::size_t>(row - 1)]; });
}

// The kept file's words, when it exists; a file that cannot be read ends
// the run before it starts.
void LoadKeptFile(VocabularyState& vocabulary, const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  try {
    ReadVocabularyFile(path, vocabulary.WordTable, vocabulary.QuestionWordTable);
  } catch (const RaisedError& failure) {
    throw std::runtime_error(path + ": " + ErrorText(failure.Number));
  }
  vocabulary.Kept.Remember(vocabulary.WordTable, vocabulary.QuestionWordTable);
}

// Writes the tables back to the kept file, replacing it only once complete.
void SaveKeptFile(ConversationState& state, const std::string& path) {
  VocabularyState& vocabulary = state.Vocabulary;
  RecordFile file;
  try {
    file.Open(path, FileMode::Output);
    WriteVocabulary(file, vocabulary.WordTable, vocabulary.QuestionWordTable,
                    [] { return std::pair{TimeText(), DateText()}; }, nullptr);
    file.Close();
    vocabulary.Kept.Remember(vocabulary.WordTable, vocabulary.QuestionWordTable);
  } catch (const RaisedError& failure) {
    file.Discard();
    state.ExitNotices.push_back("the words could not be written to " + path + ": " + ErrorText(failure.Number));
  }
}

}  // namespace

// Takes the copy for a forced end at each prompt, then tells the listener.
class ProgramRun::Events final : public ConversationEvents {
 public:
  explicit Events(ProgramRun& run) : run_(run) {}
  ConversationEvents* listener = &NoConversationEvents();

  void PromptShown() override {
    run_.CopyUnsavedWords();
    listener->PromptShown();
  }
  void LineTaken(const std::string& line) override { listener->LineTaken(line); }
  void ReplyMade(const std::string& text) override { listener->ReplyMade(text); }
  void NoticeShown(const std::string& text, Notice kind) override { listener->NoticeShown(text, kind); }
  void WaitingForKey(KeyWait what) override { listener->WaitingForKey(what); }
  void ProgramEnded(int status) override { listener->ProgramEnded(status); }

 private:
  ProgramRun& run_;
};

ProgramRun::ProgramRun(StartOptions options)
    : options_(std::move(options)), state_(std::make_unique<ConversationState>()),
      events_(std::make_unique<Events>(*this)) {
  state_->Events = events_.get();
  ConversationCommands();   // a faulty command table stops the program here, before it starts
}

ProgramRun::~ProgramRun() = default;

void ProgramRun::SetListener(ConversationEvents* listener) {
  events_->listener = listener ? listener : &NoConversationEvents();
}

void ProgramRun::Run() {
  ConversationState& state = *state_;
  try {
    if (!options_.KeptFile.empty()) {
      LoadKeptFile(state.Vocabulary, options_.KeptFile);
      keptFileLoaded_ = true;   // from here on the file may be written back
    }
    StartUp(state, options_, ConversationCommands());
    RunConversation(state, ConversationCommands());
  } catch (const KeyboardInterrupt&) {
    FinishRun();
    events_->ProgramEnded(0);
    throw ProgramEnd{0};
  } catch (const ProgramEnd& end) {
    FinishRun();
    events_->ProgramEnded(end.Status);
    throw;
  } catch (...) {
    FinishRun();
    events_->ProgramEnded(1);
    throw;
  }
}

// The words are compared, and copied when unsaved, only here, where the
// program waits for a line and the tables are whole. A forced end keeps
// this copy; the words of a line being learned when it came are lost with
// that line, but never a file's worth.
void ProgramRun::CopyUnsavedWords() {
  if (!options_.CopyAtPrompts) return;
  std::vector<WordRow> words, questions;
  if (HasUnsavedWords()) {
    words = RowsOf(state_->Vocabulary.WordTable);
    questions = RowsOf(state_->Vocabulary.QuestionWordTable);
  }
  std::lock_guard lock(endLock_);
  unsavedWords_.swap(words);
  unsavedQuestions_.swap(questions);
}

// Runs on the program's thread on every way out, never in a signal handler.
void ProgramRun::FinishRun() {
  ConversationState& state = *state_;
  std::lock_guard lock(endLock_);
  // A save that was cut short must leave neither a temporary nor a half
  // file; the target is untouched until the save completes.
  state.Files.OpenFile.Discard();
  if (recoveryDone_) return;   // a forced end kept the words already
  recoveryDone_ = true;
  const VocabularyState& vocabulary = state.Vocabulary;
  if (keptFileLoaded_ && vocabulary.Kept.HasUnkeptWords(vocabulary.WordTable, vocabulary.QuestionWordTable)) {
    SaveKeptFile(state, options_.KeptFile);
  }
  std::string path = KeepUnsavedWords(state.Vocabulary, state.ExitNotices);
  if (!path.empty()) state.ExitNotices.push_back(KeptNotice(path));
}

std::vector<std::string> ProgramRun::KeepUnsavedWordsNow() {
  std::lock_guard lock(endLock_);
  if (recoveryDone_) return {};
  recoveryDone_ = true;
  // A save the program is still writing is dropped: its file stays as it was.
  RemoveUnfinishedTemporaryFile();
  if (unsavedWords_.empty() && unsavedQuestions_.empty()) return {};
  try {
    VocabularyTable words{kWordCapacity}, questions{kQuestionWordCapacity};
    FillTable(words, unsavedWords_);
    FillTable(questions, unsavedQuestions_);
    return {KeptNotice(WriteRecoveryFile(RecoveryFolder(), words, questions).string())};
  } catch (const std::exception& error) {
    return {std::string("unsaved words could not be kept: ") + error.what()};
  }
}

bool ProgramRun::HasUnsavedWords() const {
  const VocabularyState& vocabulary = state_->Vocabulary;
  return vocabulary.KeepsRecoveryFiles &&
         vocabulary.Kept.HasUnkeptWords(vocabulary.WordTable, vocabulary.QuestionWordTable);
}

bool ProgramRun::KeepUnsavedWordsWhileRunning() {
  return !KeepUnsavedWords(state_->Vocabulary, state_->ExitNotices).empty();
}

void ProgramRun::SetFastLoading(bool fast) {
  long long& pause = state_->Files.Pace.PauseCount;
  if (fast) {
    if (pause > 0) pacedCount_ = pause;
    pause = 0;
  } else if (pacedCount_ > 0) {
    pause = pacedCount_;
  }
}

std::vector<std::string> ProgramRun::ExitNotices() {
  std::lock_guard lock(endLock_);
  return state_->ExitNotices;
}

}  // namespace kivo
