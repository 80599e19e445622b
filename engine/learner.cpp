// Learning one line: the line is split into at most ten sentences at ".",
// "!" and "?", every word is found in or added to the table of its
// sentence's kind, the start and end flags are merged, and each word is
// linked to the next word of its sentence.
#include "engine/learner.h"

#include <array>

namespace kivo {

namespace {

constexpr int kMaxSentences = 10;
// Each word list holds 200 occurrences. Words of one kind past the 200th in
// a line are ignored entirely: not looked up, not stored, no flags, no
// links. Only very long lines (a long item of an imported text) have them.
constexpr int kMaxWordsPerKind = 200;

bool IsSentenceMark(char c) { return c == '.' || c == '!' || c == '?'; }
// A comma counts as a blank; a mark becomes a blank once it has been taken.
bool IsSeparator(char c) { return c == ' ' || c == ',' || IsSentenceMark(c); }

// One word of the line as met, in the list of its sentence's kind. `Entry`
// is the table row that holds the word, 0 for a word that could not be
// stored (full table): it takes no links.
struct Occurrence {
  std::string_view Word;
  bool Start = false;
  int Entry = 0;
  bool End = false;
  bool LastInSentence = false;
};

struct WordList {
  std::array<Occurrence, kMaxWordsPerKind> Rows;
  int Count = 0;
};

std::string_view Flag(bool set) { return set ? "1" : "0"; }

// Finds or stores every word of one sentence and lists it with its flags:
// `begin` and `end` are 0-based offsets; the sentence is line[begin, end)
// and its end position (a blank, or the line's last character) is at
// `end`. A word ends the sentence when its last character comes right
// before that position.
void CollectWords(std::string_view line, std::size_t begin, std::size_t end,
                  WordList& list, VocabularyTable& table) {
  bool first = true;
  int lastOfSentence = -1;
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
    if (list.Count >= kMaxWordsPerKind) break;
    Occurrence& occurrence = list.Rows[list.Count];
    occurrence.Word = line.substr(wordBegin, pos - wordBegin);
    occurrence.Start = first;
    occurrence.End = pos == end;
    occurrence.LastInSentence = false;
    int row = table.Find(occurrence.Word);
    if (row == 0) row = table.Add(occurrence.Word, Flag(occurrence.Start), Flag(occurrence.End));
    occurrence.Entry = row;
    lastOfSentence = list.Count++;
    first = false;
  }
  if (lastOfSentence >= 0) list.Rows[lastOfSentence].LastInSentence = true;
}

// Every occurrence raises the flags of every row of its word (a renamed or
// loaded table may hold a word in more than one row).
void MergeAllFlags(const WordList& list, VocabularyTable& table) {
  for (int r = 0; r < list.Count; ++r) {
    const Occurrence& occurrence = list.Rows[r];
    table.MergeFlags(occurrence.Word, Flag(occurrence.Start), Flag(occurrence.End));
  }
}

// A link from each word to the next one of its sentence, when both were
// stored.
void LinkNeighbours(const WordList& list, VocabularyTable& table) {
  for (int r = 0; r + 1 < list.Count; ++r) {
    const Occurrence& from = list.Rows[r];
    const Occurrence& to = list.Rows[r + 1];
    if (!from.LastInSentence && from.Entry != 0 && to.Entry != 0) table.AddLink(from.Entry, to.Entry);
  }
}

}  // namespace

void LearnLine(std::string_view line, VocabularyTable& words, VocabularyTable& questions) {
  // Both lists live on the stack: learning allocates nothing but new cells.
  WordList statements;
  WordList asked;
  std::size_t sentenceBegin = 0;
  int marks = 0;
  // Each sentence is collected as soon as its mark is found; after the
  // tenth mark the rest of the line is not learned.
  for (std::size_t pos = 0; pos < line.size() && marks < kMaxSentences; ++pos) {
    char c = line[pos];
    if (!IsSentenceMark(c)) continue;
    ++marks;
    bool question = c == '?';
    CollectWords(line, sentenceBegin, pos, question ? asked : statements, question ? questions : words);
    sentenceBegin = pos;
  }
  // Fewer than ten marks: the rest forms one more statement, ending at the
  // line's last position (normally the appended blank).
  if (marks < kMaxSentences && !line.empty()) CollectWords(line, sentenceBegin, line.size() - 1, statements, words);

  MergeAllFlags(statements, words);
  MergeAllFlags(asked, questions);
  LinkNeighbours(statements, words);
  LinkNeighbours(asked, questions);
}

}  // namespace kivo
