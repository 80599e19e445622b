#include "shell/errors.h"

#include <string>

#include "engine/program_end.h"
#include "console/keyboard.h"
#include "console/numbers.h"
#include "console/text_screen.h"
#include "shell/error_table.h"
#include "shell/screens.h"
#include "storage/load_save.h"

namespace kivo {

void ReportError(ConversationState& state, int number) {
  TextScreen& screen = Screen();
  SetConversationWindow();
  state.ImportActive = false;
  // An error abandons whatever file was open; a half-written save must
  // never replace its target, so the file is discarded, not committed.
  state.OpenFile.Discard();
  screen.SetBackground(state.BackColour);
  screen.ClearTextWindow();

  ShowNoticeMessage(state, ErrorText(number), 12);
  state.Events->NoticeShown(ErrorText(number), ConversationEvents::Notice::Error);
  state.Events->WaitingForKey();
  Keyboard().WaitKey();
  Keyboard().ReadKey();
  ShowNoticeMessage(state, kNoticeLine, 15);

  screen.SetColour(state.UserColour, state.BackColour);
  SetConversationWindow();
  state.KeepEcho = false;
}

void HandleRaisedError(ConversationState& state, int number) {
  if (state.Handling == ErrorHandling::File) {
    FileErrorHandler(state, number);
  } else {
    ReportError(state, number);
  }
}

void ErrorCommand(ConversationState& state) {
  // Characters 8 and 9 of the line: the one after "#ERROR" is normally the
  // blank typed after the word.
  std::string argument = state.CurrentLine.size() > 7 ? state.CurrentLine.substr(7, 2) : std::string{};
  RaiseError(static_cast<int>(ErrorArgumentNumber(argument)));
}

void QuitProgram(ConversationState& state) {
  (void)state;
  Screen().SetTextWindow();
  Screen().SetColour(7, 0);
  throw ProgramEnd{0};
}

}  // namespace kivo
