// Learning one line: the line is split into at most ten sentences at ".",
// "!" and "?", every word is found in or added to the table of its
// sentence's kind, its start and end flags are raised, and each word is
// linked to the next word of its sentence.
//
// Every word is looked up once and learned at once. The result is the same
// as storing all words of the line first and then raising flags and adding
// links: flags only ever go from "0" to "1", a row is added only for a word
// that no row holds, and a link depends on nothing but its two rows.
#include "engine/learner.h"

namespace kivo {

namespace {

constexpr int kMaxSentences = 10;
// Words of one kind past the 200th in a line are ignored entirely: not
// looked up, not stored, no flags, no links. Only very long lines (a long
// item of an imported text) have them.
constexpr int kMaxWordsPerKind = 200;

bool IsSentenceMark(char c) { return c == '.' || c == '!' || c == '?'; }
// A comma counts as a blank; a mark becomes a blank once it has been taken.
bool IsSeparator(char c) { return c == ' ' || c == ',' || IsSentenceMark(c); }

std::string_view Flag(bool set) { return set ? "1" : "0"; }

// The table of one kind of sentence and how many of its words this line
// has met so far.
struct Kind {
  VocabularyTable& Table;
  int WordsMet = 0;
};

// Learns one sentence: `begin` and `end` are 0-based offsets; the sentence
// is line[begin, end) and its end position (a blank, or the line's last
// character) is at `end`. A word ends the sentence when its last character
// comes right before that position. A word that could not be stored (full
// table) takes no links, to or from it.
void LearnSentence(std::string_view line, std::size_t begin, std::size_t end, Kind& kind) {
  VocabularyTable& table = kind.Table;
  bool first = true;
  int previous = 0;
  std::size_t pos = begin;
  // The last sentence of a line without a final blank may reach the line's
  // last character; it is still part of that sentence.
  std::size_t limit = end < line.size() ? end : line.size();
  if (end < line.size() && !IsSeparator(line[end])) limit = end + 1;
  while (pos < limit) {
    while (pos < limit && IsSeparator(line[pos])) ++pos;
    if (pos >= limit) break;
    std::size_t wordBegin = pos;
    while (pos < limit && !IsSeparator(line[pos])) ++pos;
    if (kind.WordsMet >= kMaxWordsPerKind) break;
    ++kind.WordsMet;
    std::string_view word = line.substr(wordBegin, pos - wordBegin);
    bool ends = pos == end;
    int row = table.Find(word);
    if (row == 0) {
      row = table.Add(word, Flag(first), Flag(ends));
    } else {
      table.MergeFlags(row, first, ends);
    }
    if (previous != 0 && row != 0) table.AddLink(previous, row);
    previous = row;
    first = false;
  }
}

}  // namespace

void LearnLine(std::string_view line, VocabularyTable& words, VocabularyTable& questions) {
  Kind statements{words};
  Kind asked{questions};
  std::size_t sentenceBegin = 0;
  int marks = 0;
  // Each sentence is learned as soon as its mark is found; after the tenth
  // mark the rest of the line is not learned.
  for (std::size_t pos = 0; pos < line.size() && marks < kMaxSentences; ++pos) {
    char c = line[pos];
    if (!IsSentenceMark(c)) continue;
    ++marks;
    LearnSentence(line, sentenceBegin, pos, c == '?' ? asked : statements);
    sentenceBegin = pos;
  }
  // Fewer than ten marks: the rest forms one more statement, ending at the
  // line's last position (normally the appended blank).
  if (marks < kMaxSentences && !line.empty()) LearnSentence(line, sentenceBegin, line.size() - 1, statements);
}

}  // namespace kivo
