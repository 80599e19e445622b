// The word map of the web page. The page asks for it while the program
// waits (for a key, or in a pause): the program runs on the page's thread,
// so the tables are never half-changed when they are read here.
#include "frontends/web/word_map_export.h"

#include <emscripten.h>

#include <string>

#include "storage/word_map.h"

namespace kivo {
namespace {

const VocabularyTable* MapWords = nullptr;
const VocabularyTable* MapQuestions = nullptr;

}  // namespace

ShownInWordMap::ShownInWordMap(const VocabularyTable& words, const VocabularyTable& questions) {
  MapWords = &words;
  MapQuestions = &questions;
}

ShownInWordMap::~ShownInWordMap() {
  MapWords = nullptr;
  MapQuestions = nullptr;
}

}  // namespace kivo

extern "C" {

// The map as `kivo --map` writes it: the words within `depth` links of the
// word `around` (UTF-8, as shown in the map; "" for every word), at most
// `top` of them (0: no limit). The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kivo_web_word_map(const char* around, int depth, int top) {
  static std::string dot;
  static const kivo::VocabularyTable noWords(0);
  const kivo::VocabularyTable& words = kivo::MapWords ? *kivo::MapWords : noWords;
  const kivo::VocabularyTable& questions = kivo::MapQuestions ? *kivo::MapQuestions : noWords;
  kivo::WordMapChoice choice;
  choice.Around = kivo::WordFromUtf8(around);
  choice.Depth = depth;
  choice.Top = top;
  dot = kivo::WordMapDot(words, questions, choice);
  return dot.c_str();
}

}  // extern "C"
