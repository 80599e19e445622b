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

  bool operator==(const WordRow&) const = default;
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
  // Raises the start and end flags of `row`, as Find gave it, and of every
  // later row in use holding the same word: a set flag turns a cell that is
  // exactly "0" into "1"; any other text stays.
  void MergeFlags(int row, bool start, bool end);
  // Appends `toRow` to the links of `fromRow` unless an entry (the text
  // between two "|", or before the first) already names it. Only rows in use
  // take links, and only to rows in use.
  void AddLink(int fromRow, int toRow);
  // The "|" in a row's links, and the text of link n (between the n-th and
  // the next "|"); a row outside the table has none.
  int LinkCount(int row) const {
    return row < 0 || row > capacity_ ? 0 : barCounts_[static_cast<std::size_t>(row)];
  }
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
  std::size_t BucketOf(std::uint64_t key) const { return key & (indexHeads_.size() - 1); }
  // The links of a row: its "|" and the rows its entries name.
  void ForgetLinks(int row);
  void LearnLinks(int row);
  void NoteEntry(int row, std::string_view entry);
  bool Linked(int fromRow, int toRow) const;

  int capacity_;
  int count_ = 0;
  std::vector<WordRow> rows_;

  // The index of the Word cells of rows 1..count_. Each bucket is a chain
  // of row numbers in ascending order, so the first equal word met on a
  // chain is the row a scan from row 1 finds. It holds row numbers only, so
  // a copied table keeps a true index.
  std::vector<int> indexHeads_;            // bucket -> first row, 0 = empty
  std::vector<int> indexNext_;             // row -> next row on its chain
  std::vector<std::uint64_t> indexKey_;    // row -> its Word's length and hash (KeyOf)
  // Beside each row's Links text: how many "|" it holds, so replies need
  // not count them, and one bit per row of the table that an entry names
  // exactly as AddLink writes it (plain digits, no leading zero), so AddLink
  // needs no scan of texts that grow to thousands of characters. Entries
  // of any other form never equal what AddLink writes.
  std::vector<int> barCounts_;
  std::size_t linkWordsPerRow_ = 0;
  std::vector<std::uint64_t> linkBits_;
};

// The row a link's text names among `rows` rows in use. A link must never
// lead outside the table: anything that is not plain decimal digits naming a
// row in use (row 0, a row past the count or capacity, a sign, letters, the
// empty text, a number too long to hold) names row 0, whose cells are empty.
// Leading zeros still read as decimal.
int LinkedRow(std::string_view link, int rows);

}  // namespace kivo
