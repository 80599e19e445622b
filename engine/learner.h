// Learning one line: sentences, words, flags and links.
#pragma once

#include <string_view>

#include "engine/vocabulary.h"

namespace kivo {

// `line` is already upper-cased and ends with one appended blank.
void LearnLine(std::string_view line, VocabularyTable& words, VocabularyTable& questions);

}  // namespace kivo
