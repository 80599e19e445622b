// The program's waits for a single key: the events hear of each one first,
// so that a listener knows the program waits and for what.
#pragma once

#include <string>

#include "engine/conversation_events.h"

namespace kivo {

using KeyWait = ConversationEvents::KeyWait;

// Waits for the next key (one that is already waiting counts) and returns it.
std::string WaitForOneKey(ConversationEvents& events, KeyWait what);
// Takes keys until one that is not empty comes; blocks for it rather than spin.
void WaitForAKeyPress(ConversationEvents& events, KeyWait what);

}  // namespace kivo
