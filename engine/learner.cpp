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

#include <array>
#include <cstdint>

namespace kivo {

namespace {

constexpr int kMaxSentences = 10;
// Words of one kind past the 200th in a line are ignored entirely: not
// looked up, not stored, no flags, no links. Only very long lines (a long
// item of an imported text) have them.
constexpr int kMaxWordsPerKind = 200;

// What each byte is to the learner, looked up instead of compared: every
// byte of every imported text passes through here. A comma counts as a
// blank; a mark becomes a blank once it has been taken.
enum ByteClass : std::uint8_t { kWordByte, kBlank, kMark };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  classes[' '] = classes[','] = kBlank;
  classes['.'] = classes['!'] = classes['?'] = kMark;
  return classes;
}();

ByteClass ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

std::string_view Flag(bool set) { return set ? "1" : "0"; }

// The table of one kind of sentence and how many of its words this line
// has met so far.
struct Kind {
  VocabularyTable& Table;
  int WordsMet = 0;
};

// Where a word lies in the line. Plain numbers without initial values, so
// that the list of a sentence costs nothing to set up for every line.
struct WordSpan {
  std::size_t Begin;
  std::size_t End;
};

// The words of the sentence being read; words past the 200th can never be
// stored, so they are not kept.
struct Sentence {
  std::array<WordSpan, kMaxWordsPerKind> Words;
  int Count = 0;

  void Add(std::size_t begin, std::size_t end) {
    if (Count < kMaxWordsPerKind) Words[static_cast<std::size_t>(Count++)] = {begin, end};
  }
};

// Learns one sentence whose end position (its mark, or the line's last
// character) is `end`. A word ends the sentence when its last character
// comes right before that position. A word that could not be stored (full
// table) takes no links, to or from it.
void LearnSentence(std::string_view line, const Sentence& sentence, std::size_t end, Kind& kind) {
  VocabularyTable& table = kind.Table;
  int previous = 0;
  for (int n = 0; n < sentence.Count && kind.WordsMet < kMaxWordsPerKind; ++n, ++kind.WordsMet) {
    const WordSpan& span = sentence.Words[static_cast<std::size_t>(n)];
    std::string_view word = line.substr(span.Begin, span.End - span.Begin);
    bool first = n == 0;
    bool ends = span.End == end;
    int row = table.Find(word);
    if (row == 0) {
      row = table.Add(word, Flag(first), Flag(ends));
    } else {
      table.MergeFlags(row, first, ends);
    }
    if (previous != 0 && row != 0) table.AddLink(previous, row);
    previous = row;
  }
}

}  // namespace

// One pass over the line collects the words of a sentence until its mark
// says which table it belongs to. After the tenth mark the rest of the line
// is not learned; a line with fewer marks ends with one more statement,
// whose end position is the line's last character (normally the appended
// blank).
void LearnLine(std::string_view line, VocabularyTable& words, VocabularyTable& questions) {
  Kind statements{words};
  Kind asked{questions};
  Sentence sentence;
  int marks = 0;
  std::size_t pos = 0;
  while (pos < line.size()) {
    ByteClass byteClass = ClassOf(line[pos]);
    if (byteClass == kWordByte) {
      std::size_t begin = pos;
      do {
        ++pos;
      } while (pos < line.size() && ClassOf(line[pos]) == kWordByte);
      sentence.Add(begin, pos);
      continue;
    }
    if (byteClass == kMark) {
      LearnSentence(line, sentence, pos, line[pos] == '?' ? asked : statements);
      sentence.Count = 0;
      if (++marks == kMaxSentences) return;
    }
    ++pos;
  }
  if (!line.empty()) LearnSentence(line, sentence, line.size() - 1, statements);
}

}  // namespace kivo
