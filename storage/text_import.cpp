// "#TEXT": the command opens the file; the conversation loop then takes one
// item per turn until the file is exhausted.
#include "storage/text_import.h"

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "shell/screens.h"
#include "storage/load_save.h"
#include "storage/path_resolution.h"

namespace kivo {

namespace {
// Below this row the name prompt and its empty line would push the
// conversation window into scrolling, so the window is cleared first.
constexpr int kLastRowBeforeClearing = 17;
}  // namespace

void ImportText(ConversationState& state) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > kLastRowBeforeClearing) ClearConversation(state.BackColour);
  state.KeepEcho = true;
  screen.PrintEnding(Ending::NewLine);
  state.ImportFileName = ReadLine("Text File to Load : ");
  BeginFileCommand(state, state.ImportFileName);
  state.OpenFile.Open(ResolvePath(state.ImportFileName), FileMode::Input);
  state.ImportActive = true;
  // The notice window stays set: the spinner and the no-words reply go there.
  ShowNoticeMessage(state, "Loading...", 15);
  screen.SetColour(state.UserColour, state.BackColour);
  EndFileCommand(state);
}

bool ImportAtEnd(ConversationState& state) { return !state.OpenFile.IsOpen() || state.OpenFile.AtEnd(); }

void FinishImport(ConversationState& state) {
  state.OpenFile.Discard();
  state.ImportActive = false;
  ClearConversation(state.BackColour);
}

const std::string& NextImportItem(ConversationState& state) {
  const std::string& item = state.OpenFile.ReadTextItem();
  ProgressSpinner(state);
  return item;
}

}  // namespace kivo
