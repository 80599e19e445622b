// The vocabulary store: a table of words numbered from 1, each row four text
// cells exactly as a vocabulary file holds them.
#pragma once

#include <cstdint>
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

// Rows 0..Capacity; rows 1..Count are in use; row 0 is never used.
// Code outside vocabulary.cpp may read rows freely, but changes the Word
// cells or Count only through the functions below, so that any index kept
// beside the rows stays true.
struct VocabularyTable {
  explicit VocabularyTable(int capacity);
  int Capacity;
  int Count = 0;
  std::vector<WordRow> Rows;

  // Private to vocabulary.cpp: a hash index of the Word cells of rows
  // 1..Count. Each bucket is a chain of row numbers in ascending order, so
  // the first equal word met on a chain is the row a scan from row 1 finds.
  // It holds row numbers only, so a copied table keeps a true index.
  std::vector<int> IndexHeads;          // bucket -> first row, 0 = empty
  std::vector<int> IndexNext;           // row -> next row on its chain
  std::vector<std::uint32_t> IndexHash; // row -> hash of its Word
  int IndexedCount = 0;                 // the Count the index was built for
  // Where AddLink last saw each link (from-row, to-row) in a Links text, so
  // that known links need no scan. A remembered place is used only after
  // the text is checked to hold that entry there; anything else scans.
  std::vector<std::uint64_t> LinkMemo;
};

int FindWord(const VocabularyTable& table, std::string_view word);   // 0 if absent
int AddWord(VocabularyTable& table, std::string_view word, std::string_view start, std::string_view end);  // 0 if full
void MergeFlags(VocabularyTable& table, std::string_view word, std::string_view start, std::string_view end);
void AddLink(VocabularyTable& table, int fromRow, int toRow);
int LinkCount(const VocabularyTable& table, int row);
std::string_view LinkAt(const VocabularyTable& table, int row, int n);
void ClearTable(VocabularyTable& table);

// Renames row `row` (the word correction).
void SetWordText(VocabularyTable& table, int row, std::string text);
// After rows and Count were replaced wholesale (a load): make them consistent.
void RowsReplaced(VocabularyTable& table);

}  // namespace kivo
