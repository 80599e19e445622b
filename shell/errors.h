// The general error handling, "#ERROR" and "#QUIT".
#pragma once

#include <string>
#include <string_view>

#include "engine/conversation_state.h"

namespace kivo {

// Shows the error's message in the notice box, waits for a key and restores
// the screen; the caller then continues at the loop head.
void ReportError(ConversationState& state, int number);
// What both handlings do once the screen is ready: `message` in light red in
// the notice box until a key comes, then the notice line again.
void ShowErrorUntilKey(const ScreenStyle& style, ConversationEvents& events, const std::string& message);

// "#ERROR NN": raises error NN (the two characters after the blank).
[[noreturn]] void ErrorCommand(std::string_view argument);
[[noreturn]] void QuitProgram();

}  // namespace kivo
