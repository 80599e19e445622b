// "#LOAD" and "#SAVE".
#include "shell/vocabulary_commands.h"

#include <optional>
#include <string>
#include <utility>

#include "console/keyboard.h"
#include "console/random_clock.h"
#include "console/text_screen.h"
#include "shell/file_errors.h"
#include "shell/progress.h"
#include "shell/screens.h"
#include "shell/unsaved_words.h"
#include "storage/path_resolution.h"
#include "storage/vocabulary_file.h"

namespace kivo {

namespace {

// Both commands begin alike: the handling, the cleared window, the heading.
void BeginVocabularyCommand(ConversationState& state) {
  BeginFileCommand(state.Files, "");
  ClearConversation(state.Style.BackColour);
}

void PrintHeading(const ScreenStyle& style, const char* heading) {
  Screen().SetColour(kStatusColour, style.BackColour);
  Screen().PrintText(CentreText(heading), Ending::NewLine);
}

void ShowStatus(ConversationState& state, const char* status) {
  ShowNoticeMessage(state.Style, status, kStatusColour);
  state.Events->NoticeShown(status, ConversationEvents::Notice::Status);
  UseUserColours(state.Style);
}

// Applies the naming rule to FileName, the name that messages show, and
// returns the path to open for it.
std::string NameTheFile(FileSession& files) {
  const std::string typed = files.FileName;
  files.FileName = ApplyDefaultExtension(typed);
  files.ErrorFileName = files.FileName;
  return ResolvePath(typed, files.FileName);
}

// The overwrite question when `path` is there: Replacing::Allowed after a
// Y, Replacing::Never when nobody was asked; none after an N.
std::optional<Replacing> AskBeforeReplacing(ConversationState& state, const std::string& path) {
  if (!FileExists(path)) return Replacing::Never;
  if (!AskToOverwrite(state)) return std::nullopt;
  return Replacing::Allowed;
}

// Writes the file; false when a file of its name appeared while it was
// written and nobody had been asked about replacing it.
bool WriteVocabularyFile(ConversationState& state, const std::string& path, Replacing replacing) {
  FileSession& files = state.Files;
  files.OpenFile.Open(path, FileMode::Output, replacing);
  SetNoticeWindow();
  Screen().SetColour(kStatusColour, state.Style.BackColour);
  DrawFramedLine("Saving...");
  UseUserColours(state.Style);
  WriteVocabulary(
      files.OpenFile, state.Vocabulary.WordTable, state.Vocabulary.QuestionWordTable,
      [] { return std::pair{TimeText(), DateText()}; }, SpinAndPace(files));
  return files.OpenFile.Close();
}

}  // namespace

EchoedLine LoadVocabulary(ConversationState& state) {
  TextScreen& screen = Screen();
  FileSession& files = state.Files;
  VocabularyState& vocabulary = state.Vocabulary;
  BeginVocabularyCommand(state);
  if (!state.Turn.StartingUp) files.FileName.clear();
  PrintHeading(state.Style, "Load File");
  if (state.Turn.StartingUp) {
    // The name came with the command line: shown as given, not asked for.
    screen.PrintText("Filename :");
    screen.PrintText(files.FileName, Ending::NewLine);
  } else {
    files.FileName = ReadLine("Filename : ");
  }
  const std::string path = NameTheFile(files);
  files.OpenFile.Open(path, FileMode::Input);
  // Words not saved yet go to a recovery file first, without a word on the
  // screen; when they cannot, the load stops with an error and they stay.
  KeepUnsavedWordsOrStop(vocabulary, state.ExitNotices);

  ShowStatus(state, "Loading...");
  // Read into copies, which take the tables' place only once the whole file
  // was read: a read that fails leaves the vocabulary as it was.
  VocabularyTable words = vocabulary.WordTable;
  VocabularyTable questions = vocabulary.QuestionWordTable;
  ReadVocabulary(files.OpenFile, words, questions, SpinAndPace(files));
  files.OpenFile.Close();
  vocabulary.WordTable = std::move(words);
  vocabulary.QuestionWordTable = std::move(questions);
  vocabulary.Kept.Remember(vocabulary.WordTable, vocabulary.QuestionWordTable);

  ClearConversation(state.Style.BackColour);
  EndFileCommand(files);
  state.Turn.StartingUp = false;
  files.FileName.clear();
  return EchoedLine::Keep;
}

EchoedLine SaveVocabulary(ConversationState& state) {
  FileSession& files = state.Files;
  BeginVocabularyCommand(state);
  files.FileName.clear();
  PrintHeading(state.Style, "Save File");
  files.FileName = ReadLine("Filename : ");
  const std::string path = NameTheFile(files);

  ShowStatus(state, "Saveing...");
  // An existing file is replaced only by the finished new one (Close
  // renames it over the old), so the answer Y deletes nothing. A file that
  // another program puts there while this one is written is asked about as
  // if it had been there from the start. After an N the question's lines
  // stay on the screen.
  bool saved = false;
  while (!saved) {
    std::optional<Replacing> replacing = AskBeforeReplacing(state, path);
    if (!replacing) {
      EndFileCommand(files);
      return EchoedLine::Keep;
    }
    saved = WriteVocabularyFile(state, path, *replacing);
  }
  state.Vocabulary.Kept.Remember(state.Vocabulary.WordTable, state.Vocabulary.QuestionWordTable);

  ClearConversation(state.Style.BackColour);
  EndFileCommand(files);
  return EchoedLine::Keep;
}

}  // namespace kivo
