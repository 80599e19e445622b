#include "shell/errors.h"

#include <string>

#include "console/error_numbers.h"
#include "console/numbers.h"
#include "console/text_screen.h"
#include "engine/program_end.h"
#include "shell/key_waits.h"
#include "shell/screens.h"

namespace kivo {

void ShowErrorUntilKey(const ScreenStyle& style, ConversationEvents& events, const std::string& message) {
  ShowNoticeMessage(style, message, kErrorColour);
  events.NoticeShown(message, ConversationEvents::Notice::Error);
  WaitForOneKey(events, KeyWait::Error);
  ShowNoticeMessage(style, kNoticeLine, kStatusColour);
}

void ReportError(ConversationState& state, int number) {
  TextScreen& screen = Screen();
  SetConversationWindow();
  state.Files.ImportActive = false;
  // An error abandons whatever file was open; a half-written save must
  // never replace its target, so the file is discarded, not committed.
  state.Files.OpenFile.Discard();
  screen.SetBackground(state.Style.BackColour);
  screen.ClearTextWindow();

  ShowErrorUntilKey(state.Style, *state.Events, ErrorText(number));

  UseUserColours(state.Style);
  SetConversationWindow();
}

void ErrorCommand(std::string_view argument) {
  // The two characters after the one that follows "#ERROR", normally the
  // blank typed after the word.
  std::string_view number = argument.size() > 1 ? argument.substr(1, 2) : std::string_view{};
  RaiseError(static_cast<int>(ErrorArgumentNumber(number)));
}

void QuitProgram() {
  Screen().SetTextWindow();
  Screen().SetColour(kGrey, kBlack);
  throw ProgramEnd{0};
}

}  // namespace kivo
