// "#CORRECT", "#NEW", "#COLOUR".
#pragma once

#include "engine/conversation.h"

namespace kivo {

void CorrectWord(ConversationState& state);
void EraseVocabulary(ConversationState& state);
void ChangeColours(ConversationState& state);
// The correction rules of "#COLOUR", given the typed values and the old ones.
struct Colours {
  long long Program, User, Back;
};
Colours CorrectColours(Colours typed, Colours old);

}  // namespace kivo
