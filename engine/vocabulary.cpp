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

// True when one entry of `links` (the text between two "|", or from the
// start to the first "|") is exactly `target`. Text after the last "|" is
// not an entry. Same result as collecting characters and comparing at each
// "|", but searched with memmem because common words hold long lists.
bool HasLink(std::string_view links, std::string_view target) {
  char needle[24];
  std::size_t length = target.size() + 2;
  if (length > sizeof needle) return false;
  needle[0] = '|';
  std::memcpy(needle + 1, target.data(), target.size());
  needle[length - 1] = '|';
  // The first entry has no "|" before it.
  if (links.size() >= length - 1 && std::memcmp(links.data(), needle + 1, length - 1) == 0) return true;
  return memmem(links.data(), links.size(), needle, length) != nullptr;
}

}  // namespace

VocabularyTable::VocabularyTable(int capacity)
    : Capacity(std::max(capacity, 0)), Rows(static_cast<std::size_t>(std::max(capacity, 0)) + 1) {
  ResetIndex(*this);
}

int FindWord(const VocabularyTable& table, std::string_view word) {
  std::uint32_t hash = HashWord(word);
  for (int row = table.IndexHeads[BucketOf(table, hash)]; row != 0; row = table.IndexNext[row]) {
    if (table.IndexHash[row] == hash && table.Rows[row].Word == word) return row;
  }
  return 0;
}

int AddWord(VocabularyTable& table, std::string_view word, std::string_view start, std::string_view end) {
  int row = RowsInUse(table) + 1;
  if (row > table.Capacity || row >= static_cast<int>(table.Rows.size())) return 0;
  WordRow& cells = table.Rows[row];
  cells.Word.assign(word);
  cells.Start.assign(start);
  cells.Links.clear();
  cells.End.assign(end);
  table.Count = row;
  IndexInsert(table, row);
  return row;
}

void MergeFlags(VocabularyTable& table, std::string_view word, std::string_view start, std::string_view end) {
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
  if (HasLink(links, target)) return;
  // A list read from a file may lack its last "|".
  if (!links.empty() && links.back() != '|') links.push_back('|');
  links.append(target);
  links.push_back('|');
}

int LinkCount(const VocabularyTable& table, int row) {
  if (row < 0 || row >= static_cast<int>(table.Rows.size())) return 0;
  const std::string& links = table.Rows[row].Links;
  return static_cast<int>(std::count(links.begin(), links.end(), '|'));
}

std::string_view LinkAt(const VocabularyTable& table, int row, int n) {
  if (row < 0 || row >= static_cast<int>(table.Rows.size()) || n < 0) return {};
  std::string_view links = table.Rows[row].Links;
  std::size_t begin = 0;
  for (int bar = 0; bar < n; ++bar) {
    std::size_t found = links.find('|', begin);
    if (found == std::string_view::npos) return {};
    begin = found + 1;
  }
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
  bool indexed = RowInUse(table, row);
  if (indexed) IndexRemove(table, row);
  table.Rows[row].Word = std::move(text);
  if (indexed) IndexInsert(table, row);
}

void RowsReplaced(VocabularyTable& table) {
  table.Capacity = std::max(table.Capacity, 0);
  table.Rows.resize(static_cast<std::size_t>(table.Capacity) + 1);
  table.Count = std::clamp(table.Count, 0, table.Capacity);
  ResetIndex(table);
  // Pushing rows on their chains from the highest down leaves every chain in
  // ascending order.
  for (int row = table.Count; row >= 1; --row) {
    std::uint32_t hash = HashWord(table.Rows[row].Word);
    table.IndexHash[row] = hash;
    int& head = table.IndexHeads[BucketOf(table, hash)];
    table.IndexNext[row] = head;
    head = row;
  }
}

}  // namespace kivo
