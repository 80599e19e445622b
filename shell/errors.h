// The general error handling, "#ERROR" and "#QUIT".
#pragma once

#include "engine/conversation.h"

namespace kivo {

// Shows the error's message in the notice box, waits for a key and restores
// the screen; the caller then continues at the loop head.
void ReportError(ConversationState& state, int number);
// Sends a raised error to the handling in force (general or file).
void HandleRaisedError(ConversationState& state, int number);
void ErrorCommand(ConversationState& state);
[[noreturn]] void QuitProgram(ConversationState& state);

}  // namespace kivo
