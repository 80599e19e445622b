#include "shell/errors.h"

#include <cmath>
#include <string>

#include "engine/program_end.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "shell/error_table.h"
#include "shell/screens.h"
#include "storage/load_save.h"

namespace kivo {

namespace {

// Reads the argument of "#ERROR" as a decimal number: leading blanks, an
// optional sign, digits, an optional fraction; anything else ends it.
// "&" and an octal digit give that digit. Halves round to even.
int ErrorNumberOf(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '&') {
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    return next >= '0' && next <= '7' ? next - '0' : 0;
  }
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  return static_cast<int>(std::nearbyint(sign * value));
}

}  // namespace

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
  RaiseError(ErrorNumberOf(argument));
}

void QuitProgram(ConversationState& state) {
  (void)state;
  Screen().SetTextWindow();
  Screen().SetColour(7, 0);
  throw ProgramEnd{0};
}

}  // namespace kivo
