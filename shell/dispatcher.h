// The command dispatcher: matches "#" lines against the command words.
#pragma once

#include "engine/conversation.h"

namespace kivo {

void DispatchCommand(ConversationState& state);

}  // namespace kivo
