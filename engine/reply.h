// Composing a reply by a random walk over the learned links.
#pragma once

#include <string>

#include "engine/vocabulary.h"

namespace kivo {

extern const char* const kNoWordsReply;   // "I have no words in my vocabulary yet!"

// The reply text (without the speaker tag), drawing from Random(). With both
// tables empty it is the no-words reply and nothing is drawn.
std::string ComposeReply(const VocabularyTable& words, const VocabularyTable& questions);

}  // namespace kivo
