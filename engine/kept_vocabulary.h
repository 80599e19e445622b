// The vocabulary as it was last loaded, saved or kept in a recovery file.
// Words learned since then exist only in memory: they are what the end of
// the program would lose.
//
// The rows are kept as a copy and compared cell by cell rather than counted
// by a change counter: a copy of at most 1,500 rows costs little next to the
// file it mirrors, and the comparison sees every way the tables change
// (learning, an import, a correction, a load cut short) without a hook in
// each of them. A session that only looked around leaves nothing to keep.
#pragma once

#include <vector>

#include "engine/vocabulary.h"

namespace kivo {

class KeptVocabulary {
 public:
  // Remembers the tables as they are now (after a load, a save, a recovery file).
  void Remember(const VocabularyTable& words, const VocabularyTable& questions);
  // True when the tables hold words that are neither remembered nor empty.
  bool HasUnkeptWords(const VocabularyTable& words, const VocabularyTable& questions) const;

 private:
  std::vector<WordRow> words_;       // rows 1..Count of each table, the
  std::vector<WordRow> questions_;   // rows a vocabulary file holds
};

}  // namespace kivo
