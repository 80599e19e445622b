// The word map: the vocabulary as a graph in Graphviz's DOT language, one
// node per word and one edge per link, for `kivo --map` and the web page's
// map.
//
// A node is labelled with its word as UTF-8. Statement words are blue,
// question words orange; a word that has begun a sentence has a thick
// outline, one that has ended a sentence a double outline. The graph's own
// label is the legend, so that every node is a word. A crowded map (many
// words, or many links per word) is laid out by force rather than in ranks.
// The text depends only
// on the tables and the choice: nodes in table order (statements first),
// then edges in the same order.
#pragma once

#include <string>
#include <string_view>

#include "engine/vocabulary.h"

namespace kivo {

// Which words the map shows.
struct WordMapChoice {
  // A word as the tables hold it (code page 437): only the words within
  // `Depth` links of it, following links either way. Empty: every word.
  std::string Around;
  int Depth = 2;
  // Only the `Top` words with most links (out and in), ties to the earlier
  // row; 0 for no limit. With `Around`, the top of that neighbourhood, the
  // word itself first.
  int Top = 0;
};

constexpr int kWordMapDefaultDepth = 2;
constexpr int kWordMapDefaultTop = 150;

std::string WordMapDot(const VocabularyTable& words, const VocabularyTable& questions, const WordMapChoice& choice);

// True when a row in use of either table holds `word`.
bool VocabularyHolds(const VocabularyTable& words, const VocabularyTable& questions, std::string_view word);

// A word typed as UTF-8 (on the command line, or clicked in the web page's
// map) as the tables hold it: each character as code page 437 ("?" for one
// without a glyph), a to z upper-cased as the learner does.
std::string WordFromUtf8(std::string_view typed);

}  // namespace kivo
