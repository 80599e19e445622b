// "#TEXT": the command opens the file; the conversation loop then takes one
// item per turn until the file is exhausted.
#include "storage/text_import.h"

#include "console/ascii.h"
#include "console/keyboard.h"
#include "console/utf8.h"
#include "console/text_screen.h"
#include "shell/error_table.h"
#include "shell/screens.h"
#include "storage/load_save.h"
#include "storage/path_resolution.h"

namespace kivo {

namespace {
// Below this row the name prompt and its empty line would push the
// conversation window into scrolling, so the window is cleared first.
constexpr int kLastRowBeforeClearing = 17;
// Text files on this system are UTF-8, while the program works in code page
// 437: a file that is UTF-8 text is read as the code page 437 text it
// stands for. Any other file is read byte for byte. Either way the file is
// read from the disk once, and every item comes out upper-cased, as the
// learner takes it, from the one upper-casing of the whole text here. A file
// that cannot be read is error 57, not a file of other bytes.
void ReadTextAsCp437(RecordFile& file) {
  file.ReadRestOfInput();
  std::span<char> bytes = file.BufferedInput();
  if (auto length = Utf8TextToCp437InPlace(bytes)) {
    file.ShortenBufferedInput(*length);
    bytes = file.BufferedInput();
  }
  AsciiUpperCase(bytes);
}

}  // namespace

void ImportText(ConversationState& state) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > kLastRowBeforeClearing) ClearConversation(state.BackColour);
  state.KeepEcho = true;
  screen.PrintEnding(Ending::NewLine);
  state.ImportFileName = ReadLine("Text File to Load : ");
  BeginFileCommand(state, state.ImportFileName);
  state.OpenFile.Open(ResolvePath(state.ImportFileName), FileMode::Input);
  ReadTextAsCp437(state.OpenFile);
  state.ImportActive = true;
  // The notice window stays set: the spinner and the no-words reply go there.
  ShowNoticeMessage(state, "Loading...", 15);
  state.Events->NoticeShown("Loading...", ConversationEvents::Notice::Status);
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
