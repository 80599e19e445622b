// The conversation loop: each turn reads a typed line (or, while importing,
// the next item of the text), learns it and answers, or runs the command it
// names through the command table.
#pragma once

#include "engine/conversation_state.h"
#include "shell/dispatcher.h"

namespace kivo {

// Runs the conversation for ever; returns only by ProgramEnd (see program_end.h).
// Once a front-end interrupted the keyboard, it ends by KeyboardInterrupt
// instead, at the next turn or key wait.
void RunConversation(ConversationState& state, const CommandTable& commands);
// One turn from the loop head (for tests): reads a line, and learns, answers
// or dispatches it. While an import goes on, the turn goes on with its items,
// one after another, as the loop head would take them. Errors are reported
// inside.
void ConversationTurn(ConversationState& state, const CommandTable& commands);

}  // namespace kivo
