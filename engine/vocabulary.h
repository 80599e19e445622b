// The vocabulary store: a table of words numbered from 1, each row four text
// cells exactly as a vocabulary file holds them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

struct WordRow {
  std::string Word;
  std::string Start;   // "1" once the word has begun a sentence, else "0"
  std::string Links;   // row numbers of following words, each ended by "|"
  std::string End;     // "1" once a sentence mark has followed the word
};

constexpr int kWordCapacity = 1000;
constexpr int kQuestionWordCapacity = 500;

// Rows 0..Capacity() exist; rows 1..Count() are in use; row 0 is never
// used and stays empty. Rows above the count keep whatever they last held
// until Add takes them.
//
// Lookups go through a hash index kept beside the rows instead of scanning
// rows 1..Count(), because the learner looks up every word of every line.
// Every change goes through the members below, so the index always gives
// exactly what a scan from row 1 would.
class VocabularyTable {
 public:
  explicit VocabularyTable(int capacity);

  int Capacity() const { return capacity_; }
  int Count() const { return count_; }
  // Any row from 0 to Capacity().
  const WordRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }

  // The lowest row in use holding `word`, or 0.
  int Find(std::string_view word) const;
  // Takes the row after the count, or returns 0 when the table is full.
  int Add(std::string_view word, std::string_view start, std::string_view end);
  // Every row in use holding `word` takes a start or end flag it lacks: a
  // cell that is exactly "0" becomes `start` or `end`; any other text stays.
  void MergeFlags(std::string_view word, std::string_view start, std::string_view end);
  // Appends `toRow` to the links of `fromRow` unless it is already there.
  // Only rows in use take links, and only to rows in use.
  void AddLink(int fromRow, int toRow);
  // The "|" in a row's links, and the text of link n (between the n-th and
  // the next "|"); a row outside the table has none.
  int LinkCount(int row) const;
  std::string_view LinkAt(int row, int n) const;

  // Empties every cell of every row.
  void Clear();
  // Renames a row in use (the word correction); other rows are left alone.
  void Rename(int row, std::string text);

  // Fills rows 1..count in place, one call of `fill` per row in order, and
  // makes them the rows in use (a load); rows above keep their cells. A
  // count outside 0..Capacity() is held to it. If `fill` throws, the rows
  // filled so far and the new count stay, and the index still agrees.
  using RowFiller = std::function<void(int row, WordRow& cells)>;
  void ReplaceRows(int count, const RowFiller& fill);

 private:
  void ResetIndex();
  void RebuildIndex();
  void IndexInsert(int row);
  void IndexRemove(int row);
  std::size_t BucketOf(std::uint32_t hash) const { return hash & (indexHeads_.size() - 1); }
  std::size_t MemoSlot(int fromRow, int toRow) const;
  std::size_t RecallLink(int fromRow, int toRow) const;
  void RememberLink(int fromRow, int toRow, std::size_t offset);

  int capacity_;
  int count_ = 0;
  std::vector<WordRow> rows_;

  // The index of the Word cells of rows 1..count_. Each bucket is a chain
  // of row numbers in ascending order, so the first equal word met on a
  // chain is the row a scan from row 1 finds. It holds row numbers only, so
  // a copied table keeps a true index.
  std::vector<int> indexHeads_;            // bucket -> first row, 0 = empty
  std::vector<int> indexNext_;             // row -> next row on its chain
  std::vector<std::uint32_t> indexHash_;   // row -> hash of its Word
  // Where AddLink last saw each link (from-row, to-row) in a Links text, so
  // that known links need no scan. A remembered place is used only after
  // the text is checked to hold that entry there; anything else scans.
  std::vector<std::uint64_t> linkMemo_;
};

}  // namespace kivo
