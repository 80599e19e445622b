// The vocabulary store: two tables of text rows and the operations the
// learner, the composer and the commands use on them.
//
// The index must always give exactly what a scan from row 1 would: equal
// words are met in ascending row order from their home slot, Find takes the
// first (the lowest), and MergeFlags visits every one from its row on.
#include "engine/vocabulary.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kivo {

namespace {

constexpr char kBar = '|';

// A set flag turns a cell that is exactly "0" into "1". Compared as views:
// a string's own comparison with a C string may throw, which costs the web
// edition a trip through the page's script.
void RaiseFlags(WordRow& cells, bool start, bool end) {
  if (start && std::string_view(cells.Start) == "0") cells.Start = "1";
  if (end && std::string_view(cells.End) == "0") cells.End = "1";
}

// The row an entry names when it is written as AddLink writes it: plain
// digits without a leading zero, 1..limit. Anything else gives 0.
int CanonicalRow(std::string_view entry, int limit) {
  if (entry.empty() || entry.size() > 9 || entry[0] == '0') return 0;
  int row = 0;
  for (char c : entry) {
    if (c < '0' || c > '9') return 0;
    row = row * 10 + (c - '0');
  }
  return row <= limit ? row : 0;
}

// The offset just after the n-th "|" (n >= 1), or npos when there are fewer.
// Replies pick links anywhere in lists of thousands of characters. Sixteen
// bytes are compared at once where the machine has SSE2: a ten-word reply
// from full tables takes 1.3 us instead of 1.7 us with whole blocks counted
// by std::count and the last one walked (ComposeTenWordReplies, median of 9).
std::size_t AfterBar(std::string_view text, int n) {
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t i = 0;
  int remaining = n;
#ifdef __SSE2__
  const __m128i bar = _mm_set1_epi8(kBar);
  for (; size - i >= 16; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, bar)));
    int bars = std::popcount(mask);
    if (bars < remaining) {
      remaining -= bars;
      continue;
    }
    while (--remaining > 0) mask &= mask - 1;
    return i + static_cast<std::size_t>(std::countr_zero(mask)) + 1;
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == kBar && --remaining == 0) return i + 1;
  }
  return std::string_view::npos;
}

}  // namespace

VocabularyTable::VocabularyTable(int capacity)
    : capacity_(std::max(capacity, 0)),
      rows_(static_cast<std::size_t>(capacity_) + 1),
      barCounts_(rows_.size(), 0),
      linkWordsPerRow_((rows_.size() + 63) / 64),
      linkBits_(rows_.size() * linkWordsPerRow_, 0) {
  ResetIndex();
}

// Sizes the index for the capacity (a power of two, at least four times
// the rows, so that the runs of taken slots stay short) and empties it.
void VocabularyTable::ResetIndex() {
  std::size_t slots = 16;
  while (slots < 4 * rows_.size()) slots *= 2;
  index_.assign(slots, IndexSlot{});
  rowKeys_.assign(rows_.size(), WordKey{});
  hasEqualWords_ = false;
}

// Indexes rows 1..count_ afresh, in ascending order.
void VocabularyTable::RebuildIndex() {
  ResetIndex();
  for (int row = 1; row <= count_; ++row) IndexInsert(row);
}

// Puts `row`, higher than every row indexed so far, in the first empty slot
// from its word's home slot.
void VocabularyTable::IndexInsert(int row) {
  const std::string_view word = Row(row).Word;
  const WordKey key = KeyOf(word);
  rowKeys_[static_cast<std::size_t>(row)] = key;
  std::size_t slot = HomeSlot(key.Hash);
  for (; index_[slot].Row != 0; slot = NextSlot(slot)) {
    if (index_[slot].Hash == key.Hash && HoldsWord(index_[slot].Row, key, word)) hasEqualWords_ = true;
  }
  index_[slot] = IndexSlot{key.Hash, row};
}

void VocabularyTable::ForgetLinks(int row) {
  barCounts_[static_cast<std::size_t>(row)] = 0;
  auto bits = linkBits_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * linkWordsPerRow_);
  std::fill(bits, bits + static_cast<std::ptrdiff_t>(linkWordsPerRow_), 0);
}

void VocabularyTable::NoteEntry(int row, std::string_view entry) {
  int target = CanonicalRow(entry, capacity_);
  if (target == 0) return;
  linkBits_[static_cast<std::size_t>(row) * linkWordsPerRow_ + static_cast<std::size_t>(target) / 64] |=
      std::uint64_t{1} << (target % 64);
}

bool VocabularyTable::Linked(int fromRow, int toRow) const {
  std::uint64_t word = linkBits_[static_cast<std::size_t>(fromRow) * linkWordsPerRow_ + static_cast<std::size_t>(toRow) / 64];
  return (word >> (toRow % 64)) & 1u;
}

// Reads a row's Links text afresh (after a load): text after the last "|"
// is not an entry.
void VocabularyTable::LearnLinks(int row) {
  ForgetLinks(row);
  std::string_view links = Row(row).Links;
  int bars = 0;
  for (std::size_t begin = 0, bar; (bar = links.find(kBar, begin)) != std::string_view::npos; begin = bar + 1) {
    ++bars;
    NoteEntry(row, links.substr(begin, bar - begin));
  }
  barCounts_[static_cast<std::size_t>(row)] = bars;
}

int VocabularyTable::Add(std::string_view word, std::string_view start, std::string_view end) {
  if (count_ >= capacity_) return 0;
  int row = count_ + 1;
  WordRow& cells = rows_[static_cast<std::size_t>(row)];
  cells.Word.assign(word);
  cells.Start.assign(start);
  cells.Links.clear();
  cells.End.assign(end);
  ForgetLinks(row);
  count_ = row;
  IndexInsert(row);
  return row;
}

void VocabularyTable::MergeFlags(int row, bool start, bool end) {
  if ((!start && !end) || row < 1 || row > count_) return;
  if (!hasEqualWords_) {
    RaiseFlags(rows_[static_cast<std::size_t>(row)], start, end);
    return;
  }
  const WordKey key = rowKeys_[static_cast<std::size_t>(row)];
  const std::string_view word = Row(row).Word;
  for (std::size_t slot = HomeSlot(key.Hash); index_[slot].Row != 0; slot = NextSlot(slot)) {
    const int other = index_[slot].Row;
    if (index_[slot].Hash != key.Hash || other < row || !HoldsWord(other, key, word)) continue;
    RaiseFlags(rows_[static_cast<std::size_t>(other)], start, end);
  }
}

void VocabularyTable::AddLink(int fromRow, int toRow) {
  auto inUse = [this](int row) { return row >= 1 && row <= count_; };
  if (!inUse(fromRow) || !inUse(toRow) || Linked(fromRow, toRow)) return;
  std::string& links = rows_[static_cast<std::size_t>(fromRow)].Links;
  int& bars = barCounts_[static_cast<std::size_t>(fromRow)];
  // A list read from a file may lack its last "|"; closing it makes the
  // text after the last "|" an entry.
  if (!links.empty() && links.back() != kBar) {
    std::size_t lastBar = links.rfind(kBar);
    std::size_t begin = lastBar == std::string::npos ? 0 : lastBar + 1;
    NoteEntry(fromRow, std::string_view(links).substr(begin));
    links.push_back(kBar);
    ++bars;
  }
  char digits[16];
  auto written = std::to_chars(digits, digits + sizeof digits, toRow);
  const std::string_view entry(digits, static_cast<std::size_t>(written.ptr - digits));
  links.append(entry);
  links.push_back(kBar);
  ++bars;
  NoteEntry(fromRow, entry);
}

std::string_view VocabularyTable::LinkAt(int row, int n) const {
  if (row < 0 || row > capacity_ || n < 0) return {};
  std::string_view links = Row(row).Links;
  std::size_t begin = n == 0 ? 0 : AfterBar(links, n);
  if (begin == std::string_view::npos) return {};
  std::size_t end = links.find('|', begin);
  if (end == std::string_view::npos) end = links.size();
  return links.substr(begin, end - begin);
}

void VocabularyTable::Clear() {
  for (WordRow& cells : rows_) cells = WordRow{};
  count_ = 0;
  ResetIndex();
  std::fill(barCounts_.begin(), barCounts_.end(), 0);
  std::fill(linkBits_.begin(), linkBits_.end(), 0);
}

// A renamed row may now stand before or after rows that hold the same
// word, so the index is built afresh; corrections are rare.
void VocabularyTable::Rename(int row, std::string text) {
  if (row < 1 || row > count_) return;
  rows_[static_cast<std::size_t>(row)].Word = std::move(text);
  RebuildIndex();
}

void VocabularyTable::ReplaceRows(int count, const RowFiller& fill) {
  count_ = std::clamp(count, 0, capacity_);
  int filled = 0;
  auto reindex = [&] {
    for (int row = 1; row <= filled; ++row) LearnLinks(row);
    RebuildIndex();
  };
  try {
    // A row counts as filled once `fill` was called for it, even when it
    // throws part way through the row.
    while (filled < count_) {
      ++filled;
      fill(filled, rows_[static_cast<std::size_t>(filled)]);
    }
  } catch (...) {
    reindex();
    throw;
  }
  reindex();
}

int LinkedRow(std::string_view link, int rows) {
  int row = 0;
  for (char c : link) {
    if (c < '0' || c > '9') return 0;
    row = row * 10 + (c - '0');
    if (row > rows) return 0;
  }
  return row;
}

}  // namespace kivo
