// "#LOAD" and "#SAVE": the vocabulary to and from a file, with the spinner
// and the pacing, under the file-error handling.
#pragma once

#include "engine/conversation_state.h"
#include "shell/dispatcher.h"

namespace kivo {

// Reads the file named at the prompt (at start-up, the "/L:" name) into the
// tables, which it replaces only once the whole file was read.
EchoedLine LoadVocabulary(ConversationState& state);
// Writes the vocabulary to a new file that replaces the old one only once
// it is complete; asks before replacing an existing file.
EchoedLine SaveVocabulary(ConversationState& state);

}  // namespace kivo
