// "#LOAD", "#SAVE", the progress indicator and the file-error handling.
#include "storage/load_save.h"

#include <string>
#include <utility>

#include "console/ascii.h"
#include "console/keyboard.h"
#include "console/random_clock.h"
#include "console/text_screen.h"
#include "engine/startup.h"
#include "shell/error_table.h"
#include "shell/screens.h"
#include "storage/path_resolution.h"
#include "storage/recovery_file.h"
#include "storage/vocabulary_file.h"

namespace kivo {

namespace {

constexpr int kSpinnerRow = 24;
constexpr int kSpinnerColumn = 45;
constexpr int kErrorColour = 12;
constexpr int kStatusColour = 15;

void UseUserColours(const ConversationState& state) { Screen().SetColour(state.UserColour, state.BackColour); }

// What every load and save row is followed by: one spinner step, then the
// pacing. A paced load or save of a full vocabulary takes most of a minute,
// so a program asked to end stops here rather than at the next key wait.
RowProgress SpinAndPace(ConversationState& state) {
  return [&state] {
    ProgressSpinner(state);
    PacingPause(state);
    Keyboard().ThrowIfInterrupted();
  };
}

// The first steps of the file-error handling: no import, no open file, a
// clean conversation window, start-up over, light red from here on.
void EnterFileErrorHandling(ConversationState& state) {
  state.ImportActive = false;
  state.OpenFile.Discard();
  SetConversationWindow();
  ClearConversation(state.BackColour);
  state.StartingUp = false;
  Screen().SetForeground(kErrorColour);
}

// The overwrite question; true when the answer is Y. The two lines stay in
// the conversation window.
bool AskToOverwrite(ConversationState& state) {
  TextScreen& screen = Screen();
  EnterFileErrorHandling(state);
  screen.PrintText("File Already Exists!", Ending::NewLine);
  screen.PrintText("Overwrite? (Y/N) ");
  state.Events->WaitingForKey();
  Keyboard().WaitKey();
  std::string key = AsciiUpperCase(Keyboard().ReadKey());
  bool yes = key == "Y";
  screen.PrintText(yes ? "Y" : "N", Ending::NewLine);
  return yes;
}

// Back to the loop head with the question's lines left on the screen.
[[noreturn]] void LeaveAfterNo(ConversationState& state) {
  EndFileCommand(state);
  state.KeepEcho = false;
  throw BackToLoopHead{};
}

// Both commands begin alike: the handling, the cleared window, the heading.
void BeginVocabularyCommand(ConversationState& state) {
  BeginFileCommand(state, "");
  state.KeepEcho = true;
  ClearConversation(state.BackColour);
}

void PrintHeading(const ConversationState& state, const char* heading) {
  Screen().SetColour(kStatusColour, state.BackColour);
  Screen().PrintText(CentreText(heading), Ending::NewLine);
}

// Applies the naming rule to FileName, the name that messages show, and
// returns the path to open for it.
std::string NameTheFile(ConversationState& state) {
  const std::string typed = state.FileName;
  state.FileName = ApplyDefaultExtension(typed);
  state.ErrorFileName = state.FileName;
  return ResolvePath(typed, state.FileName);
}

// The overwrite question when `path` is there: Replacing::Allowed after a
// Y, Replacing::Never when nobody was asked; N ends the command.
Replacing AskBeforeReplacing(ConversationState& state, const std::string& path) {
  if (!FileExists(path)) return Replacing::Never;
  if (!AskToOverwrite(state)) LeaveAfterNo(state);
  return Replacing::Allowed;
}

// Writes the file; false when a file of its name appeared while it was
// written and nobody had been asked about replacing it.
bool WriteVocabularyFile(ConversationState& state, const std::string& path, Replacing replacing) {
  TextScreen& screen = Screen();
  state.OpenFile.Open(path, FileMode::Output, replacing);
  SetNoticeWindow();
  screen.SetColour(kStatusColour, state.BackColour);
  DrawFramedLine("Saving...");
  UseUserColours(state);
  WriteVocabulary(
      state.OpenFile, state.WordTable, state.QuestionWordTable,
      [] { return std::pair{TimeText(), DateText()}; }, SpinAndPace(state));
  return state.OpenFile.Close();
}

}  // namespace

std::string ApplyDefaultExtension(const std::string& name) {
  std::string upper = AsciiUpperCase(name);
  std::size_t tail = upper.size() < 4 ? upper.size() : 4;
  if (upper.find('.', upper.size() - tail) == std::string::npos) upper += ".KV";
  return upper;
}

void BeginFileCommand(ConversationState& state, const std::string& fileName) {
  state.Handling = ErrorHandling::File;
  state.ErrorFileName = fileName;
}

void EndFileCommand(ConversationState& state) { state.Handling = ErrorHandling::General; }

void ProgressSpinner(ConversationState& state) {
  static constexpr const char* kPhases[] = {"|", "/", "-", "\\"};
  int phase = ((state.ProgressPhase - 1) % 4 + 4) % 4;   // 0..3 whatever the field held
  TextScreen& screen = Screen();
  screen.PrintAt(kSpinnerRow, kSpinnerColumn, kPhases[phase]);
  state.ProgressPhase = phase + 2 > 4 ? 1 : phase + 2;
}

void LoadVocabulary(ConversationState& state) {
  TextScreen& screen = Screen();
  BeginVocabularyCommand(state);
  if (!state.StartingUp) state.FileName.clear();
  PrintHeading(state, "Load File");
  if (state.StartingUp) {
    // The name came with the command line: shown as given, not asked for.
    screen.PrintText("Filename :");
    screen.PrintText(state.FileName, Ending::NewLine);
  } else {
    state.FileName = ReadLine("Filename : ");
  }
  const std::string path = NameTheFile(state);
  state.OpenFile.Open(path, FileMode::Input);
  // Words not saved yet go to a recovery file first, without a word on the
  // screen; when they cannot, the load stops with an error and they stay.
  KeepUnsavedWordsOrStop(state);

  ShowNoticeMessage(state, "Loading...", kStatusColour);
  state.Events->NoticeShown("Loading...", ConversationEvents::Notice::Status);
  UseUserColours(state);
  // Read into copies, which take the tables' place only once the whole file
  // was read: a read that fails leaves the vocabulary as it was.
  VocabularyTable words = state.WordTable;
  VocabularyTable questions = state.QuestionWordTable;
  ReadVocabulary(state.OpenFile, words, questions, SpinAndPace(state));
  state.OpenFile.Close();
  state.WordTable = std::move(words);
  state.QuestionWordTable = std::move(questions);
  state.Kept.Remember(state.WordTable, state.QuestionWordTable);

  ClearConversation(state.BackColour);
  EndFileCommand(state);
  state.StartingUp = false;
  state.FileName.clear();
}

void SaveVocabulary(ConversationState& state) {
  BeginVocabularyCommand(state);
  state.FileName.clear();
  PrintHeading(state, "Save File");
  state.FileName = ReadLine("Filename : ");
  const std::string path = NameTheFile(state);

  ShowNoticeMessage(state, "Saveing...", kStatusColour);
  state.Events->NoticeShown("Saveing...", ConversationEvents::Notice::Status);
  UseUserColours(state);
  // An existing file is replaced only by the finished new one (Close
  // renames it over the old), so the answer Y deletes nothing. A file that
  // another program puts there while this one is written is asked about as
  // if it had been there from the start.
  bool saved = false;
  while (!saved) saved = WriteVocabularyFile(state, path, AskBeforeReplacing(state, path));
  state.Kept.Remember(state.WordTable, state.QuestionWordTable);

  ClearConversation(state.BackColour);
  EndFileCommand(state);
}

void FileErrorHandler(ConversationState& state, int number) {
  if (number == kErrorFileAlreadyExists) {
    // Only the save meets an existing file, and it asks itself; raised any
    // other way there is nothing to go back to, whatever the answer.
    AskToOverwrite(state);
    EndFileCommand(state);
    state.KeepEcho = false;
    return;
  }
  EnterFileErrorHandling(state);
  std::string message = ErrorText(number);
  if (number == kErrorFileNotFound) message += " : " + state.ErrorFileName;
  ShowNoticeMessage(state, message, kErrorColour);
  state.Events->NoticeShown(message, ConversationEvents::Notice::Error);
  state.Events->WaitingForKey();
  Keyboard().WaitKey();
  Keyboard().ReadKey();
  ShowNoticeMessage(state, kNoticeLine, kStatusColour);
  UseUserColours(state);
  SetConversationWindow();
  EndFileCommand(state);
  state.KeepEcho = false;
}

}  // namespace kivo
