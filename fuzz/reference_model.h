// Plain models of the rules that the fuzz checks compare the program with:
// the record layer's item reader, the learner and the reply composer. They
// follow the rules step by step, without the program's buffers, indexes and
// memos, so that a fault in those shows up as a difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/vocabulary.h"

namespace kivo::fuzz {

// ---- The item reader ----

// The bytes of a file as the reader sees them: CR LF as LF, the data ending
// at the first 0x1A.
class ReferenceStream {
 public:
  explicit ReferenceStream(std::string_view file);
  int Next();        // a byte, or -1 at the end of the data
  void PutBack();    // the byte just read is delivered again
  bool AtEnd() const;

 private:
  std::vector<unsigned char> bytes_;
  bool endMark_ = false;     // the data ends at a 0x1A, not at the file's end
  bool metEnd_ = false;      // a read has met the end
  std::size_t position_ = 0;
};

struct ReferenceItem {
  std::string Text;
  bool Ampersand = false;
  bool Fraction = false;
};

ReferenceItem ReadReferenceItem(ReferenceStream& stream, std::size_t maxLength, bool text);
std::string ReadReferenceText(ReferenceStream& stream);
long long ReadReferenceInteger(ReferenceStream& stream);
// The integer an item converts to (exact, then held to the range of long long).
long long IntegerOfItem(const ReferenceItem& item);

// ---- The learner ----

struct ReferenceTable {
  // An empty table, or one holding rows 1..Count of a table of the program.
  explicit ReferenceTable(int capacity);
  explicit ReferenceTable(const VocabularyTable& table);
  int Capacity;
  std::vector<WordRow> Rows;   // Rows[0] is the unused row 0
  // Every row of each word, in ascending order (loaded or renamed tables
  // may hold a word twice).
  std::unordered_map<std::string, std::vector<int>> RowsOfWord;

  int Count() const { return static_cast<int>(Rows.size()) - 1; }
  int Find(const std::string& word) const;
  int Add(const std::string& word, bool start, bool end);   // 0 when full
};

// Learns one line that is already upper-cased and ends with its blank.
void ReferenceLearn(std::string_view line, ReferenceTable& words, ReferenceTable& questions);

// ---- The composer ----

struct ReferenceReply {
  std::string Text;
  std::uint32_t EndState = 0;   // the generator's state after the reply
  int Words = 0;                // words walked (0 for the no-words reply)
};

// The reply that the composer must give from these tables when the
// generator stands at `state`.
ReferenceReply ComposeReferenceReply(const VocabularyTable& words, const VocabularyTable& questions,
                                     std::uint32_t state, int walkBound);

}  // namespace kivo::fuzz
