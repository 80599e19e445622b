// The vocabulary store: a table of words numbered from 1, each row four text
// cells exactly as a vocabulary file holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// The key of a word: what the index of a table compares before any byte of
// a stored word. The word's hash (its length mixed in), its length and its
// first eight bytes, zero-padded: equal keys of words of up to eight bytes
// are equal words, so a lookup seldom reads a stored word. Inline, and
// without a byte loop for a word of up to eight bytes (most words): the
// learner keys every word of every line.
struct WordKey {
  std::uint64_t Head = 0;
  std::uint32_t Hash = 0;
  std::uint32_t Length = 0;
  bool operator==(const WordKey&) const = default;
};

namespace word_key_detail {

// Mixes eight bytes into the hash with one multiply.
inline std::uint64_t MixBlock(std::uint64_t hash, std::uint64_t block) {
  hash = (hash ^ block) * 0xBF58476D1CE4E5B9u;
  return hash ^ (hash >> 31);
}

// One to eight bytes, zero-padded, read without a loop or a call: as two
// four-byte pieces that may overlap, or as the first, middle and last byte.
inline std::uint64_t PaddedBlock(const char* bytes, std::size_t count) {
  if (count >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + count - 4, 4);
    return first | std::uint64_t{last} << (8 * (count - 4));
  }
  auto byte = [bytes](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i); };
  return byte(0) | byte(count / 2) | byte(count - 1);
}

}  // namespace word_key_detail

// Always inlined, as Find is: the web edition's compiler otherwise leaves
// both as calls, which nearly doubles the learner's time in the page.
[[gnu::always_inline]] inline WordKey KeyOf(std::string_view word) {
  using word_key_detail::MixBlock;
  const std::size_t size = word.size();
  WordKey key;
  key.Length = static_cast<std::uint32_t>(size);
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
  if (size > 0 && size <= 8) {
    key.Head = word_key_detail::PaddedBlock(word.data(), size);
    hash = MixBlock(hash, key.Head);
  } else if (size > 8) {
    std::memcpy(&key.Head, word.data(), 8);
    hash = MixBlock(hash, key.Head);
    std::size_t pos = 8;
    for (std::uint64_t block; size - pos >= 8; pos += 8) {
      std::memcpy(&block, word.data() + pos, 8);
      hash = MixBlock(hash, block);
    }
    // The last one to seven bytes, as the last eight bytes of the word.
    if (pos < size) {
      std::uint64_t block;
      std::memcpy(&block, word.data() + size - 8, 8);
      hash = MixBlock(hash, block);
    }
  }
  key.Hash = static_cast<std::uint32_t>(hash ^ (hash >> 32));
  return key;
}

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

  // The lowest row in use holding `word`, or 0. Always inlined: the learner
  // looks up every word of every line.
  [[gnu::always_inline]] int Find(std::string_view word) const {
    const WordKey key = KeyOf(word);
    for (std::size_t slot = HomeSlot(key.Hash);; slot = NextSlot(slot)) {
      const IndexSlot& taken = index_[slot];
      if (taken.Row == 0) return 0;
      if (taken.Hash == key.Hash && HoldsWord(taken.Row, key, word)) return taken.Row;
    }
  }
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
  // Equal keys, and for a word longer than eight bytes equal bytes after
  // the first eight.
  bool HoldsWord(int row, const WordKey& key, std::string_view word) const {
    if (!(rowKeys_[static_cast<std::size_t>(row)] == key)) return false;
    const std::string& stored = Row(row).Word;
    for (std::size_t i = 8; i < word.size(); ++i) {
      if (stored[i] != word[i]) return false;
    }
    return true;
  }

  void ResetIndex();
  void RebuildIndex();
  void IndexInsert(int row);
  std::size_t HomeSlot(std::uint32_t hash) const { return hash & (index_.size() - 1); }
  std::size_t NextSlot(std::size_t slot) const { return (slot + 1) & (index_.size() - 1); }
  // The links of a row: its "|" and the rows its entries name.
  void ForgetLinks(int row);
  void LearnLinks(int row);
  void NoteEntry(int row, std::string_view entry);
  bool Linked(int fromRow, int toRow) const;

  int capacity_;
  int count_ = 0;
  std::vector<WordRow> rows_;

  // The index of the Word cells of rows 1..count_: an open-addressed table
  // of (hash, row) slots, searched from a word's home slot to the next
  // empty one, so that a word that is not there is usually told apart in
  // one cache line without a look at any row. Rows enter in ascending order
  // (Add takes the next row; a rebuild goes from row 1 up; a slot is never
  // freed but by a rebuild), so of equal words the first met is the lowest
  // row, the one a scan from row 1 finds. It holds row numbers only, so a
  // copied table keeps a true index.
  struct IndexSlot {
    std::uint32_t Hash = 0;
    int Row = 0;   // 0: empty
  };
  std::vector<IndexSlot> index_;
  std::vector<WordKey> rowKeys_;   // row -> the key of its Word
  // Whether two rows in use hold the same word (only a loaded file or a
  // correction makes such rows); while none do, a word's flags are raised
  // in its own row alone.
  bool hasEqualWords_ = false;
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
