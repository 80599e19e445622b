#include "shell/import_command.h"

#include <span>

#include "console/ascii.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "console/utf8.h"
#include "shell/file_errors.h"
#include "shell/progress.h"
#include "shell/screens.h"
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

EchoedLine ImportText(ConversationState& state) {
  TextScreen& screen = Screen();
  FileSession& files = state.Files;
  if (screen.CursorRow() > kLastRowBeforeClearing) ClearConversation(state.Style.BackColour);
  screen.PrintEnding(Ending::NewLine);
  files.ImportFileName = ReadLine("Text File to Load : ");
  BeginFileCommand(files, files.ImportFileName);
  files.OpenFile.Open(ResolvePath(files.ImportFileName), FileMode::Input);
  ReadTextAsCp437(files.OpenFile);
  files.ImportActive = true;
  // The notice window stays set: the spinner and the no-words reply go there.
  ShowNoticeMessage(state.Style, "Loading...", kStatusColour);
  state.Events->NoticeShown("Loading...", ConversationEvents::Notice::Status);
  UseUserColours(state.Style);
  EndFileCommand(files);
  return EchoedLine::Keep;
}

bool ImportAtEnd(FileSession& files) { return !files.OpenFile.IsOpen() || files.OpenFile.AtEnd(); }

void FinishImport(FileSession& files, const ScreenStyle& style) {
  files.OpenFile.Discard();
  files.ImportActive = false;
  ClearConversation(style.BackColour);
}

const std::string& NextImportItem(FileSession& files) {
  const std::string& item = files.OpenFile.ReadTextItem();
  ProgressSpinner(files);
  return item;
}

}  // namespace kivo
