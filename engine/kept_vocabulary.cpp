/*
 * Copies the rows in use of both vocabulary tables, and later compares that copy cell by cell with
 * the live tables to tell whether words were learned since Remember was last called.
 */
#include "engine/kept_vocabulary.h"

namespace kivo {

namespace {

std::vector<WordRow> RowsInUse(const VocabularyTable& table) {
  std::vector<WordRow> rows;
  rows.reserve(static_cast<std::size_t>(table.Count()));
  for (int row = 1; row <= table.Count(); ++row) rows.push_back(table.Row(row));
  return rows;
}

bool SameRows(const std::vector<WordRow>& kept, const VocabularyTable& table) {
  // A table that grew or shrank differs at once; table rows count from 1, so row n is compared
  // with kept[n - 1].
  if (static_cast<int>(kept.size()) != table.Count()) return false;
  for (int row = 1; row <= table.Count(); ++row) {
    if (table.Row(row) != kept[static_cast<std::size_t>(row - 1)]) return false;
  }
  return true;
}

}  // namespace

void KeptVocabulary::Remember(const VocabularyTable& words, const VocabularyTable& questions) {
  words_ = RowsInUse(words);
  questions_ = RowsInUse(questions);
}

bool KeptVocabulary::HasUnkeptWords(const VocabularyTable& words, const VocabularyTable& questions) const {
  // Empty tables never count as unkept, even when the remembered copy still holds rows.
  bool empty = words.Count() == 0 && questions.Count() == 0;
  return !empty && !(SameRows(words_, words) && SameRows(questions_, questions));
}

}  // namespace kivo
