// The word map of the web page (word_map.js): the DOT text of the words the
// program holds, asked for through kivo_web_word_map.
#pragma once

#include "engine/vocabulary.h"

namespace kivo {

// The tables the map shows while it lives (while the program runs); an
// empty map before and after.
class ShownInWordMap {
 public:
  ShownInWordMap(const VocabularyTable& words, const VocabularyTable& questions);
  ~ShownInWordMap();
  ShownInWordMap(const ShownInWordMap&) = delete;
  ShownInWordMap& operator=(const ShownInWordMap&) = delete;
};

}  // namespace kivo
