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

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "console/byte_match.h"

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

// The bytes of a window of at most 64 bytes, one bit per byte (bit i for
// byte i): which end a word (blanks, commas and marks) and which are marks.
// Words are found from these bits, a word at a time, instead of a byte at
// a time with a branch per byte.
struct WindowBits {
  std::uint64_t Separators = 0;
  std::uint64_t Marks = 0;
};

#ifdef __SSE2__
// Sixteen bytes at once: bit i for byte i.
WindowBits ClassifySixteen(const char* bytes) {
  const unsigned marks = MatchSixteen(bytes, '.', '!', '?');
  return {marks | MatchSixteen(bytes, ' ', ','), marks};
}
#endif

// The window of `count` (1 to 64) bytes from `at` in `line`.
WindowBits ClassifyWindow(std::string_view line, std::size_t at, std::size_t count) {
  WindowBits bits;
  const char* bytes = line.data() + at;
  std::size_t i = 0;
#ifdef __SSE2__
  for (; count - i >= 16; i += 16) {
    const WindowBits sixteen = ClassifySixteen(bytes + i);
    bits.Separators |= sixteen.Separators << i;
    bits.Marks |= sixteen.Marks << i;
  }
  if (i == count) return bits;
  // The last bytes: as the end of the sixteen bytes before the window's
  // end, which may begin before the window; in a line shorter than
  // sixteen bytes, from a copy padded with zero bytes (which the window
  // leaves out).
  const std::size_t left = count - i;
  WindowBits last;
  if (at + count >= 16) {
    last = ClassifySixteen(bytes + count - 16);
    last.Separators >>= 16 - left;
    last.Marks >>= 16 - left;
  } else {
    char padded[16] = {};
    for (std::size_t n = 0; n < left; ++n) padded[n] = bytes[i + n];
    last = ClassifySixteen(padded);
    const std::uint64_t inLine = (std::uint64_t{1} << left) - 1;
    last.Separators &= inLine;
    last.Marks &= inLine;
  }
  bits.Separators |= last.Separators << i;
  bits.Marks |= last.Marks << i;
#else
  for (; i < count; ++i) {
    const ByteClass byteClass = ClassOf(bytes[i]);
    bits.Separators |= std::uint64_t{byteClass != kWordByte} << i;
    bits.Marks |= std::uint64_t{byteClass == kMark} << i;
  }
#endif
  return bits;
}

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
    const std::string_view word(line.data() + span.Begin, span.End - span.Begin);
    bool first = n == 0;
    bool ends = span.End == end;
    int row = table.Find(word);
    // Once a table is full, most words of a long text are not in it: they
    // cost no call beyond the lookup.
    if (row == 0) {
      if (table.Count() < table.Capacity()) row = table.Add(word, Flag(first), Flag(ends));
    } else if (first || ends) {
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
//
// The line is read in windows of 64 bytes; the marks and the word starts
// of a window are taken in the order they stand. A word that runs past its
// window begins the next one.
void LearnLine(std::string_view line, VocabularyTable& words, VocabularyTable& questions) {
  Kind statements{words};
  Kind asked{questions};
  Sentence sentence;
  int marks = 0;
  const std::size_t size = line.size();
  for (std::size_t base = 0; base < size;) {
    const std::size_t count = std::min<std::size_t>(64, size - base);
    const WindowBits bits = ClassifyWindow(line, base, count);
    const std::uint64_t inWindow = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    std::uint64_t wordBytes = ~bits.Separators & inWindow;
    std::uint64_t marksLeft = bits.Marks;
    std::size_t next = base + count;
    while ((wordBytes | marksLeft) != 0) {
      const int wordAt = wordBytes != 0 ? std::countr_zero(wordBytes) : 64;
      const int markAt = marksLeft != 0 ? std::countr_zero(marksLeft) : 64;
      if (markAt < wordAt) {
        const std::size_t at = base + static_cast<std::size_t>(markAt);
        LearnSentence(line, sentence, at, line[at] == '?' ? asked : statements);
        sentence.Count = 0;
        if (++marks == kMaxSentences) return;
        marksLeft &= marksLeft - 1;
        continue;
      }
      const std::size_t begin = base + static_cast<std::size_t>(wordAt);
      const std::uint64_t separatorsAfter = bits.Separators >> wordAt;
      if (separatorsAfter == 0 && base + count < size) {
        if (wordAt > 0) {   // the word may go on past the window
          next = begin;
          break;
        }
        // A word longer than a window: its end is looked for byte by byte.
        std::size_t end = base + count;
        while (end < size && ClassOf(line[end]) == kWordByte) ++end;
        sentence.Add(begin, end);
        next = end;
        break;
      }
      const int length = separatorsAfter != 0 ? std::countr_zero(separatorsAfter) : static_cast<int>(count) - wordAt;
      sentence.Add(begin, begin + static_cast<std::size_t>(length));
      const int end = wordAt + length;
      wordBytes &= end >= 64 ? 0 : ~std::uint64_t{0} << end;
    }
    base = next;
  }
  if (!line.empty()) LearnSentence(line, sentence, size - 1, statements);
}

}  // namespace kivo
