// The vocabulary store: two tables of text rows and the operations the
// learner, the composer and the commands use on them.
//
// Lookups go through a hash index kept beside the rows instead of scanning
// rows 1..Count, because the learner looks up every word of every line. The
// index must always give exactly what a scan from row 1 would: its chains are
// kept in ascending row order, FindWord takes the first equal row on a chain
// (the lowest), and MergeFlags visits every equal row on it.
#include "engine/vocabulary.h"

#include <algorithm>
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

std::size_t BucketOf(const VocabularyTable& table, std::uint32_t hash) {
  return hash & (table.IndexHeads.size() - 1);
}

// Rows 1..this are in use; never more than the rows that exist.
int RowsInUse(const VocabularyTable& table) {
  int last = static_cast<int>(table.Rows.size()) - 1;
  return std::clamp(table.Count, 0, std::max(last, 0));
}

bool RowInUse(const VocabularyTable& table, int row) {
  return row >= 1 && row <= RowsInUse(table);
}

// Sizes the index for the table's capacity (a power of two, at least twice
// the rows, so chains stay short) and empties it.
void ResetIndex(VocabularyTable& table) {
  std::size_t buckets = 16;
  while (buckets < 2 * table.Rows.size()) buckets *= 2;
  table.IndexHeads.assign(buckets, 0);
  table.IndexNext.assign(table.Rows.size(), 0);
  table.IndexHash.assign(table.Rows.size(), 0);
  table.IndexedCount = 0;
}

// Indexes rows 1..Count afresh. Pushing rows on their chains from the
// highest down leaves every chain in ascending order.
void RebuildIndex(VocabularyTable& table) {
  ResetIndex(table);
  for (int row = RowsInUse(table); row >= 1; --row) {
    std::uint32_t hash = HashWord(table.Rows[row].Word);
    table.IndexHash[row] = hash;
    int& head = table.IndexHeads[BucketOf(table, hash)];
    table.IndexNext[row] = head;
    head = row;
  }
  table.IndexedCount = table.Count;
}

// A Count changed without RowsReplaced would leave chains naming rows that
// are no longer in use (and AddWord could then link a row into a chain it is
// already on); such an index is rebuilt before it is used or changed.
void EnsureIndex(VocabularyTable& table) {
  if (table.IndexedCount != table.Count) RebuildIndex(table);
}

// Puts `row` on the chain of its word at its place in ascending order.
void IndexInsert(VocabularyTable& table, int row) {
  std::uint32_t hash = HashWord(table.Rows[row].Word);
  table.IndexHash[row] = hash;
  int* link = &table.IndexHeads[BucketOf(table, hash)];
  while (*link != 0 && *link < row) link = &table.IndexNext[*link];
  table.IndexNext[row] = *link;
  *link = row;
}

void IndexRemove(VocabularyTable& table, int row) {
  int* link = &table.IndexHeads[BucketOf(table, table.IndexHash[row])];
  while (*link != 0 && *link != row) link = &table.IndexNext[*link];
  if (*link == row) *link = table.IndexNext[row];
  table.IndexNext[row] = 0;
}

// Where the entry `target` begins in `links`, or npos. An entry is the text
// between two "|" (or from the start to the first "|"); text after the last
// "|" is not an entry. Same result as collecting characters and comparing at
// each "|", but searched with memmem because common words hold long lists.
std::size_t FindLink(std::string_view links, std::string_view target) {
  char needle[24];
  std::size_t length = target.size() + 2;
  if (length > sizeof needle) return std::string_view::npos;
  needle[0] = '|';
  std::memcpy(needle + 1, target.data(), target.size());
  needle[length - 1] = '|';
  // The first entry has no "|" before it.
  if (links.size() >= length - 1 && std::memcmp(links.data(), needle + 1, length - 1) == 0) return 0;
  const void* found = memmem(links.data(), links.size(), needle, length);
  if (found == nullptr) return std::string_view::npos;
  return static_cast<std::size_t>(static_cast<const char*>(found) - links.data()) + 1;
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

std::size_t MemoSlot(const VocabularyTable& table, int fromRow, int toRow) {
  std::uint32_t hash = static_cast<std::uint32_t>(fromRow) * 2654435761u + static_cast<std::uint32_t>(toRow) * 2246822519u;
  hash ^= hash >> 15;
  return hash & (table.LinkMemo.size() - 1);
}

std::uint64_t MemoKey(int fromRow, int toRow) {
  return (static_cast<std::uint64_t>(fromRow) << 44) | (static_cast<std::uint64_t>(toRow) << 24);
}

bool Memoable(int fromRow, int toRow) { return fromRow < kMemoRowLimit && toRow < kMemoRowLimit; }

// The remembered offset of link (from, to), or npos.
std::size_t RecallLink(const VocabularyTable& table, int fromRow, int toRow) {
  if (!Memoable(fromRow, toRow)) return std::string_view::npos;
  std::uint64_t slot = table.LinkMemo[MemoSlot(table, fromRow, toRow)];
  if ((slot & ~(kMemoOffsetLimit - 1)) != MemoKey(fromRow, toRow)) return std::string_view::npos;
  return slot & (kMemoOffsetLimit - 1);
}

void RememberLink(VocabularyTable& table, int fromRow, int toRow, std::size_t offset) {
  if (!Memoable(fromRow, toRow) || offset >= kMemoOffsetLimit) return;
  table.LinkMemo[MemoSlot(table, fromRow, toRow)] = MemoKey(fromRow, toRow) | offset;
}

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

#ifdef __SSE2__
int BitsSet16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}
#endif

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
    int bars = BitsSet16(mask);
    if (bars < remaining) {
      remaining -= bars;
      continue;
    }
    while (--remaining > 0) mask &= mask - 1;
    return i + static_cast<std::size_t>(__builtin_ctz(mask)) + 1;
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == kBar && --remaining == 0) return i + 1;
  }
  return std::string_view::npos;
}

}  // namespace

VocabularyTable::VocabularyTable(int capacity)
    : Capacity(std::max(capacity, 0)), Rows(static_cast<std::size_t>(std::max(capacity, 0)) + 1) {
  ResetIndex(*this);
  std::size_t slots = 64;
  while (slots < 64 * Rows.size()) slots *= 2;
  LinkMemo.assign(slots, 0);
}

int FindWord(const VocabularyTable& table, std::string_view word) {
  if (table.IndexedCount != table.Count) {
    for (int row = 1; row <= RowsInUse(table); ++row) {
      if (table.Rows[row].Word == word) return row;
    }
    return 0;
  }
  std::uint32_t hash = HashWord(word);
  for (int row = table.IndexHeads[BucketOf(table, hash)]; row != 0; row = table.IndexNext[row]) {
    if (table.IndexHash[row] == hash && table.Rows[row].Word == word) return row;
  }
  return 0;
}

int AddWord(VocabularyTable& table, std::string_view word, std::string_view start, std::string_view end) {
  EnsureIndex(table);
  int row = RowsInUse(table) + 1;
  if (row > table.Capacity || row >= static_cast<int>(table.Rows.size())) return 0;
  WordRow& cells = table.Rows[row];
  cells.Word.assign(word);
  cells.Start.assign(start);
  cells.Links.clear();
  cells.End.assign(end);
  table.Count = row;
  table.IndexedCount = row;
  IndexInsert(table, row);
  return row;
}

void MergeFlags(VocabularyTable& table, std::string_view word, std::string_view start, std::string_view end) {
  EnsureIndex(table);
  std::uint32_t hash = HashWord(word);
  for (int row = table.IndexHeads[BucketOf(table, hash)]; row != 0; row = table.IndexNext[row]) {
    WordRow& cells = table.Rows[row];
    if (table.IndexHash[row] != hash || cells.Word != word) continue;
    if (cells.Start == "0") cells.Start.assign(start);
    if (cells.End == "0") cells.End.assign(end);
  }
}

// Only rows in use take links, and only to rows in use, so that every entry
// names a row of the table.
void AddLink(VocabularyTable& table, int fromRow, int toRow) {
  if (!RowInUse(table, fromRow) || !RowInUse(table, toRow)) return;
  char digits[16];
  auto written = std::to_chars(digits, digits + sizeof digits, toRow);
  std::string_view target(digits, static_cast<std::size_t>(written.ptr - digits));
  std::string& links = table.Rows[fromRow].Links;
  if (EntryAt(links, RecallLink(table, fromRow, toRow), target)) return;
  std::size_t found = FindLink(links, target);
  if (found == std::string_view::npos) {
    // A list read from a file may lack its last "|".
    if (!links.empty() && links.back() != '|') links.push_back('|');
    found = links.size();
    links.append(target);
    links.push_back('|');
  }
  RememberLink(table, fromRow, toRow, found);
}

int LinkCount(const VocabularyTable& table, int row) {
  if (row < 0 || row >= static_cast<int>(table.Rows.size())) return 0;
  return static_cast<int>(CountBars(table.Rows[row].Links));
}

std::string_view LinkAt(const VocabularyTable& table, int row, int n) {
  if (row < 0 || row >= static_cast<int>(table.Rows.size()) || n < 0) return {};
  std::string_view links = table.Rows[row].Links;
  std::size_t begin = n == 0 ? 0 : AfterBar(links, n);
  if (begin == std::string_view::npos) return {};
  std::size_t end = links.find('|', begin);
  if (end == std::string_view::npos) end = links.size();
  return links.substr(begin, end - begin);
}

void ClearTable(VocabularyTable& table) {
  for (WordRow& cells : table.Rows) cells = WordRow{};
  table.Count = 0;
  ResetIndex(table);
}

// Rows above the count are not in the index (they are not in use); their
// text is still set, and AddWord overwrites it when it takes the row.
void SetWordText(VocabularyTable& table, int row, std::string text) {
  if (row < 1 || row >= static_cast<int>(table.Rows.size())) return;
  EnsureIndex(table);
  bool indexed = RowInUse(table, row);
  if (indexed) IndexRemove(table, row);
  table.Rows[row].Word = std::move(text);
  if (indexed) IndexInsert(table, row);
}

void RowsReplaced(VocabularyTable& table) {
  table.Capacity = std::max(table.Capacity, 0);
  table.Rows.resize(static_cast<std::size_t>(table.Capacity) + 1);
  table.Count = std::clamp(table.Count, 0, table.Capacity);
  RebuildIndex(table);
}

}  // namespace kivo
