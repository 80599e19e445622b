// Learning one line: sentences, words, flags and links.
#pragma once

#include <string_view>

#include "engine/vocabulary.h"

namespace kivo {

// `line` is already upper-cased and ends with one appended blank. At most
// ten sentences are learned; words of one kind past the 200th of the line
// are ignored (not stored, flagged or linked). Any byte may occur; only the
// byte 32 is a blank.
void LearnLine(std::string_view line, VocabularyTable& words, VocabularyTable& questions);

}  // namespace kivo
