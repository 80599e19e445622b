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

std::uint32_t HashWord(std::string_view word) {
  std::uint32_t hash = 2166136261u;   // FNV-1a
  for (unsigned char c : word) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// Where the entry `target` begins in `links`, or npos. An entry is the text
// between two "|" (or from the start to the first "|"); text after the last
// "|" is not an entry.
std::size_t FindLink(std::string_view links, std::string_view target) {
  if (links.size() > target.size() && links.starts_with(target) && links[target.size()] == '|') return 0;
  char needle[24];
  std::size_t length = target.size() + 2;
  if (length > sizeof needle) return std::string_view::npos;
  needle[0] = '|';
  std::memcpy(needle + 1, target.data(), target.size());
  needle[length - 1] = '|';
  std::size_t found = links.find(std::string_view(needle, length));
  return found == std::string_view::npos ? found : found + 1;
}

bool EntryAt(std::string_view links, std::size_t offset, std::string_view target) {
  if (offset >= links.size() || links.size() - offset <= target.size()) return false;
  return (offset == 0 || links[offset - 1] == '|') &&
         links[offset + target.size()] == '|' && links.substr(offset, target.size()) == target;
}

// The link memo: one slot per hash of (from, to), holding from (20 bits),
// to (20 bits) and the entry's offset (24 bits); 0 is an empty slot.
constexpr int kMemoRowLimit = 1 << 20;
constexpr std::size_t kMemoOffsetLimit = std::size_t{1} << 24;

std::uint64_t MemoKey(int fromRow, int toRow) {
  return (static_cast<std::uint64_t>(fromRow) << 44) | (static_cast<std::uint64_t>(toRow) << 24);
}

bool Memoable(int fromRow, int toRow) { return fromRow < kMemoRowLimit && toRow < kMemoRowLimit; }

constexpr char kBar = '|';

// The number of "|" in text: the replies count the links of every word
// they pass, and common words hold lists of thousands of characters.
std::size_t CountBars(std::string_view text) {
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t count = 0;
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i bar = _mm_set1_epi8(kBar);
  while (size - i >= 16) {
    // Per-byte counters hold up to 255 blocks before they are summed.
    __m128i counters = _mm_setzero_si128();
    std::size_t blocks = std::min<std::size_t>((size - i) / 16, 255);
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(chunk, bar));
    }
    __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < size; ++i) count += data[i] == kBar;
  return count;
}

// The offset just after the n-th "|" (n >= 1), or npos when there are fewer.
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
    : capacity_(std::max(capacity, 0)), rows_(static_cast<std::size_t>(capacity_) + 1) {
  ResetIndex();
  std::size_t slots = 64;
  while (slots < 64 * rows_.size()) slots *= 2;
  linkMemo_.assign(slots, 0);
}

// Sizes the index for the capacity (a power of two, at least twice the
// rows, so chains stay short) and empties it.
void VocabularyTable::ResetIndex() {
  std::size_t buckets = 16;
  while (buckets < 2 * rows_.size()) buckets *= 2;
  indexHeads_.assign(buckets, 0);
  indexNext_.assign(rows_.size(), 0);
  indexHash_.assign(rows_.size(), 0);
}

// Indexes rows 1..count_ afresh. Pushing rows on their chains from the
// highest down leaves every chain in ascending order.
void VocabularyTable::RebuildIndex() {
  ResetIndex();
  for (int row = count_; row >= 1; --row) {
    std::uint32_t hash = HashWord(Row(row).Word);
    indexHash_[row] = hash;
    int& head = indexHeads_[BucketOf(hash)];
    indexNext_[row] = head;
    head = row;
  }
}

// Puts `row` on the chain of its word at its place in ascending order.
void VocabularyTable::IndexInsert(int row) {
  std::uint32_t hash = HashWord(Row(row).Word);
  indexHash_[row] = hash;
  int* link = &indexHeads_[BucketOf(hash)];
  while (*link != 0 && *link < row) link = &indexNext_[*link];
  indexNext_[row] = *link;
  *link = row;
}

void VocabularyTable::IndexRemove(int row) {
  int* link = &indexHeads_[BucketOf(indexHash_[row])];
  while (*link != 0 && *link != row) link = &indexNext_[*link];
  if (*link == row) *link = indexNext_[row];
  indexNext_[row] = 0;
}

std::size_t VocabularyTable::MemoSlot(int fromRow, int toRow) const {
  std::uint32_t hash = static_cast<std::uint32_t>(fromRow) * 2654435761u + static_cast<std::uint32_t>(toRow) * 2246822519u;
  hash ^= hash >> 15;
  return hash & (linkMemo_.size() - 1);
}

// The remembered offset of link (from, to), or npos.
std::size_t VocabularyTable::RecallLink(int fromRow, int toRow) const {
  if (!Memoable(fromRow, toRow)) return std::string_view::npos;
  std::uint64_t slot = linkMemo_[MemoSlot(fromRow, toRow)];
  if ((slot & ~(kMemoOffsetLimit - 1)) != MemoKey(fromRow, toRow)) return std::string_view::npos;
  return slot & (kMemoOffsetLimit - 1);
}

void VocabularyTable::RememberLink(int fromRow, int toRow, std::size_t offset) {
  if (!Memoable(fromRow, toRow) || offset >= kMemoOffsetLimit) return;
  linkMemo_[MemoSlot(fromRow, toRow)] = MemoKey(fromRow, toRow) | offset;
}

int VocabularyTable::Find(std::string_view word) const {
  std::uint32_t hash = HashWord(word);
  for (int row = indexHeads_[BucketOf(hash)]; row != 0; row = indexNext_[row]) {
    if (indexHash_[row] == hash && Row(row).Word == word) return row;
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
  count_ = row;
  IndexInsert(row);
  return row;
}

void VocabularyTable::MergeFlags(std::string_view word, std::string_view start, std::string_view end) {
  std::uint32_t hash = HashWord(word);
  for (int row = indexHeads_[BucketOf(hash)]; row != 0; row = indexNext_[row]) {
    WordRow& cells = rows_[static_cast<std::size_t>(row)];
    if (indexHash_[row] != hash || cells.Word != word) continue;
    if (cells.Start == "0") cells.Start.assign(start);
    if (cells.End == "0") cells.End.assign(end);
  }
}

void VocabularyTable::AddLink(int fromRow, int toRow) {
  auto inUse = [this](int row) { return row >= 1 && row <= count_; };
  if (!inUse(fromRow) || !inUse(toRow)) return;
  char digits[16];
  auto written = std::to_chars(digits, digits + sizeof digits, toRow);
  std::string_view target(digits, static_cast<std::size_t>(written.ptr - digits));
  std::string& links = rows_[static_cast<std::size_t>(fromRow)].Links;
  if (EntryAt(links, RecallLink(fromRow, toRow), target)) return;
  std::size_t found = FindLink(links, target);
  if (found == std::string_view::npos) {
    // A list read from a file may lack its last "|".
    if (!links.empty() && links.back() != '|') links.push_back('|');
    found = links.size();
    links.append(target);
    links.push_back('|');
  }
  RememberLink(fromRow, toRow, found);
}

int VocabularyTable::LinkCount(int row) const {
  if (row < 0 || row > capacity_) return 0;
  return static_cast<int>(CountBars(Row(row).Links));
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
}

void VocabularyTable::Rename(int row, std::string text) {
  if (row < 1 || row > count_) return;
  IndexRemove(row);
  rows_[static_cast<std::size_t>(row)].Word = std::move(text);
  IndexInsert(row);
}

void VocabularyTable::ReplaceRows(int count, const RowFiller& fill) {
  count_ = std::clamp(count, 0, capacity_);
  try {
    for (int row = 1; row <= count_; ++row) fill(row, rows_[static_cast<std::size_t>(row)]);
  } catch (...) {
    RebuildIndex();
    throw;
  }
  RebuildIndex();
}

}  // namespace kivo
