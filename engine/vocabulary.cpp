// The vocabulary store: two tables of text rows and the operations the
// learner, the composer and the commands use on them.
//
// The index must always give exactly what a scan from row 1 would: its
// chains are kept in ascending row order, Find takes the first equal row on
// a chain (the lowest), and MergeFlags visits every equal row on it.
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

// Mixes eight bytes of a word into the hash with one multiply: the learner
// hashes every word of every line, and a multiply per byte made that a
// large part of its time.
std::uint64_t MixBlock(std::uint64_t hash, std::uint64_t block) {
  hash = (hash ^ block) * 0xBF58476D1CE4E5B9u;
  return hash ^ (hash >> 31);
}

std::uint32_t HashWord(std::string_view word) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ word.size();
  std::size_t pos = 0;
  for (; word.size() - pos >= 8; pos += 8) {
    std::uint64_t block;
    std::memcpy(&block, word.data() + pos, 8);
    hash = MixBlock(hash, block);
  }
  // The last one to seven bytes are read without a loop: as the last eight
  // bytes of a longer word, as two four-byte pieces that may overlap, or
  // as the first, middle and last byte. The length is already in the hash.
  const std::size_t left = word.size() - pos;
  const char* tail = word.data() + pos;
  if (left == 0) return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  std::uint64_t block = 0;
  if (word.size() >= 8) {
    std::memcpy(&block, word.data() + word.size() - 8, 8);
  } else if (left >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, tail, 4);
    std::memcpy(&last, tail + left - 4, 4);
    block = first | (std::uint64_t{last} << 32);
  } else {
    auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(tail[i])}; };
    block = byte(0) | byte(left / 2) << 8 | byte(left - 1) << 16;
  }
  hash = MixBlock(hash, block);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// A word's hash in the low half and its length in the high half: the
// index compares these before any byte of a word.
std::uint64_t KeyOf(std::string_view word) { return std::uint64_t{word.size()} << 32 | HashWord(word); }

// Two texts of the same length; words are short, so a word's bytes are
// compared in place rather than through a call.
bool SameBytes(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

constexpr char kBar = '|';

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

// Sizes the index for the capacity (a power of two, at least twice the
// rows, so chains stay short) and empties it.
void VocabularyTable::ResetIndex() {
  std::size_t buckets = 16;
  while (buckets < 2 * rows_.size()) buckets *= 2;
  indexHeads_.assign(buckets, 0);
  indexNext_.assign(rows_.size(), 0);
  indexKey_.assign(rows_.size(), 0);
}

// Indexes rows 1..count_ afresh. Pushing rows on their chains from the
// highest down leaves every chain in ascending order.
void VocabularyTable::RebuildIndex() {
  ResetIndex();
  for (int row = count_; row >= 1; --row) {
    std::uint64_t key = KeyOf(Row(row).Word);
    indexKey_[row] = key;
    int& head = indexHeads_[BucketOf(key)];
    indexNext_[row] = head;
    head = row;
  }
}

// Puts `row` on the chain of its word at its place in ascending order.
void VocabularyTable::IndexInsert(int row) {
  std::uint64_t key = KeyOf(Row(row).Word);
  indexKey_[row] = key;
  int* link = &indexHeads_[BucketOf(key)];
  while (*link != 0 && *link < row) link = &indexNext_[*link];
  indexNext_[row] = *link;
  *link = row;
}

void VocabularyTable::IndexRemove(int row) {
  int* link = &indexHeads_[BucketOf(indexKey_[row])];
  while (*link != 0 && *link != row) link = &indexNext_[*link];
  if (*link == row) *link = indexNext_[row];
  indexNext_[row] = 0;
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

int VocabularyTable::Find(std::string_view word) const {
  const std::uint64_t key = KeyOf(word);
  for (int row = indexHeads_[BucketOf(key)]; row != 0; row = indexNext_[row]) {
    // Equal keys mean equal lengths, so only the bytes are left to compare.
    if (indexKey_[row] == key && SameBytes(Row(row).Word, word)) return row;
  }
  return 0;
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
  const std::uint64_t key = indexKey_[row];
  const std::string& word = Row(row).Word;
  for (int other = row; other != 0; other = indexNext_[other]) {
    if (indexKey_[other] != key) continue;
    WordRow& cells = rows_[static_cast<std::size_t>(other)];
    if (other != row && cells.Word != word) continue;
    // Compared as views: a string's own comparison with a C string may
    // throw, which costs the web edition a trip through the page's script.
    if (start && std::string_view(cells.Start) == "0") cells.Start = "1";
    if (end && std::string_view(cells.End) == "0") cells.End = "1";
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
  links.append(digits, written.ptr);
  links.push_back(kBar);
  ++bars;
  NoteEntry(fromRow, std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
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

void VocabularyTable::Rename(int row, std::string text) {
  if (row < 1 || row > count_) return;
  IndexRemove(row);
  rows_[static_cast<std::size_t>(row)].Word = std::move(text);
  IndexInsert(row);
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
