// "#CORRECT", "#NEW", "#COLOUR".
#pragma once

#include <string>
#include <vector>

#include "engine/conversation_state.h"
#include "shell/dispatcher.h"

namespace kivo {

EchoedLine CorrectWord(VocabularyState& vocabulary, const ScreenStyle& style);
// Keeps unsaved words in a recovery file first (a failure to is an error
// for `notices`' owner, and nothing is erased).
EchoedLine EraseVocabulary(VocabularyState& vocabulary, const ScreenStyle& style, std::vector<std::string>& notices);
EchoedLine ChangeColours(ScreenStyle& style);
// The correction rules of "#COLOUR", given the typed values and the old ones.
struct Colours {
  long long Program, User, Back;
};
Colours CorrectColours(Colours typed, Colours old);

}  // namespace kivo
