#include "shell/file_errors.h"

#include <string>

#include "console/ascii.h"
#include "console/error_numbers.h"
#include "console/text_screen.h"
#include "shell/errors.h"
#include "shell/key_waits.h"
#include "shell/screens.h"

namespace kivo {

namespace {

// The first steps of the file-error handling: no import, no open file, a
// clean conversation window, start-up over, light red from here on.
void EnterFileErrorHandling(ConversationState& state) {
  state.Files.ImportActive = false;
  state.Files.OpenFile.Discard();
  SetConversationWindow();
  ClearConversation(state.Style.BackColour);
  state.Turn.StartingUp = false;
  Screen().SetForeground(kErrorColour);
}

}  // namespace

void BeginFileCommand(FileSession& files, const std::string& fileName) {
  files.Handling = ErrorHandling::File;
  files.ErrorFileName = fileName;
}

void EndFileCommand(FileSession& files) { files.Handling = ErrorHandling::General; }

bool AskToOverwrite(ConversationState& state) {
  TextScreen& screen = Screen();
  EnterFileErrorHandling(state);
  screen.PrintText("File Already Exists!", Ending::NewLine);
  screen.PrintText("Overwrite? (Y/N) ");
  const bool yes = AsciiUpperCase(WaitForOneKey(*state.Events, KeyWait::Question)) == "Y";
  screen.PrintText(yes ? "Y" : "N", Ending::NewLine);
  return yes;
}

void FileErrorHandler(ConversationState& state, int number) {
  if (number == kErrorFileAlreadyExists) {
    // Only the save meets an existing file, and it asks itself; raised any
    // other way there is nothing to go back to, whatever the answer.
    AskToOverwrite(state);
    EndFileCommand(state.Files);
    return;
  }
  EnterFileErrorHandling(state);
  std::string message = ErrorText(number);
  if (number == kErrorFileNotFound) message += " : " + state.Files.ErrorFileName;
  ShowErrorUntilKey(state.Style, *state.Events, message);
  UseUserColours(state.Style);
  SetConversationWindow();
  EndFileCommand(state.Files);
}

}  // namespace kivo
