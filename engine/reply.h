// Composing a reply by a random walk over the learned links.
#pragma once

#include <string>

#include "engine/vocabulary.h"

namespace kivo {

extern const char* const kNoWordsReply;   // "I have no words in my vocabulary yet!"

// The reply text (without the speaker tag), drawing from Random(). With both
// tables empty it is the no-words reply and nothing is drawn. It neither
// prints nor looks at imports: the conversation loop decides that. A walk
// ends after 200 words at most; a link naming no row in use is read as row 0
// (an empty word ends the walk); a table without any starting word starts
// from the first row probed.
std::string ComposeReply(const VocabularyTable& words, const VocabularyTable& questions);

}  // namespace kivo
