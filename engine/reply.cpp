// Composing a reply: choose statement or question, draw a first word that
// has begun a sentence, then walk random links, tossing a coin at every word,
// until the toss stops at a word that has ended a sentence or a word has
// nowhere to go.
#include "engine/reply.h"


#include "console/random_clock.h"

namespace kivo {

const char* const kNoWordsReply = "I have no words in my vocabulary yet!";

namespace {

// A cycle of links through words that never ended a sentence (the line
// "A B A B ." makes one) would walk for ever. The walk stops after this many
// words and the reply ends there with its mark. Realistic vocabularies
// reach a stopping word long before: a walk meets one every few words and
// stops there half the time.
constexpr int kMaxReplyWords = 200;

// The next value of the generator, scaled to 0..n-1 and rounded down.
int Draw(int n) { return static_cast<int>(Random(1) * n); }

bool AnyStartRow(const VocabularyTable& table, int rows) {
  for (int row = 1; row <= rows; ++row) {
    if (table.Row(row).Start == "1") return true;
  }
  return false;
}

// Draws rows until one has begun a sentence. A table without any such row
// (possible only from a vocabulary file) would make that search endless:
// after the first probe misses, the table is checked once, and when no row
// has Start "1" the first probed row starts the reply anyway. Whenever such
// a row exists, the draws are exactly those of the plain search, which ends
// because the generator's period yields every 15-bit value (with one such
// row among 1000, the longest search over the whole period is 20350 draws).
int ChooseFirstRow(const VocabularyTable& table, int rows) {
  int firstProbe = Draw(rows) + 1;
  if (table.Row(firstProbe).Start == "1") return firstProbe;
  if (!AnyStartRow(table, rows)) return firstProbe;
  for (;;) {
    int row = Draw(rows) + 1;
    if (table.Row(row).Start == "1") return row;
  }
}


// The walk from the first word: each word is appended, a coin is tossed,
// and unless the walk ends here a random link leads to the next word. A
// list without any "|" (read from a file) counts 0 links, so the draw gives
// 0 and its whole text is the link.
void Walk(const VocabularyTable& table, int rows, int row, bool question, std::string& reply) {
  for (int words = 1;; ++words) {
    const WordRow& cells = table.Row(row);   // row 0 is empty
    reply += cells.Word;
    int toss = Draw(2);
    bool ends = (cells.End == "1" && toss == 1) || cells.Links.empty() ||
                (question && cells.Links == "0");
    if (ends || words >= kMaxReplyWords) break;
    int link = Draw(table.LinkCount(row));
    reply += ' ';
    // A link naming no row in use leads to row 0, so the walk appends an
    // empty word and ends there.
    row = LinkedRow(table.LinkAt(row, link), rows);
  }
  reply += question ? '?' : '.';
}

}  // namespace

std::string ComposeReply(const VocabularyTable& words, const VocabularyTable& questions) {
  int wordCount = words.Count();
  int questionCount = questions.Count();
  if (wordCount == 0 && questionCount == 0) return kNoWordsReply;

  // With both tables in use, one reply in three is a question; the draw is
  // made even when the rules below then decide. A single statement word
  // gives a question, and no question words give a statement.
  bool question = false;
  if (wordCount > 0 && questionCount > 0) question = Draw(3) == 0;
  if (wordCount <= 1) question = true;
  if (questionCount == 0) question = false;

  const VocabularyTable& table = question ? questions : words;
  int rows = question ? questionCount : wordCount;
  std::string reply;
  reply.reserve(96);
  Walk(table, rows, ChooseFirstRow(table, rows), question, reply);
  return reply;
}

}  // namespace kivo
