// Plain models of the item reader, the learner and the composer.
#include "fuzz/reference_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kivo::fuzz {

// ---------------------------------------------------------------------------
// The item reader

namespace {

constexpr int kEnd = -1;

bool IsBlankOrTab(int byte) { return byte == ' ' || byte == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The byte that closed an item: blanks skipped, then one line end or comma
// taken; anything else is put back for the next item.
void DelimiterStep(ReferenceStream& stream, int byte) {
  while (IsBlankOrTab(byte)) byte = stream.Next();
  if (byte == '\n' || byte == ',' || byte == kEnd) return;
  if (byte == '\r') {
    if (int next = stream.Next(); next != '\n' && next != kEnd) stream.PutBack();
    return;
  }
  stream.PutBack();
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// The digits of `base` from `from` on, exactly; ULLONG_MAX when too large.
unsigned long long DigitsFrom(std::string_view text, std::size_t from, int base) {
  unsigned long long value = 0;
  const unsigned long long radix = static_cast<unsigned long long>(base);
  for (std::size_t i = from; i < text.size(); ++i) {
    const int digit = DigitValue(text[i]);
    if (digit >= base) break;
    const unsigned long long d = static_cast<unsigned long long>(digit);
    if (value > (ULLONG_MAX - d) / radix) return ULLONG_MAX;
    value = value * radix + d;
  }
  return value;
}

long long HeldToRange(unsigned long long magnitude, bool negative) {
  constexpr unsigned long long kLargest = static_cast<unsigned long long>(LLONG_MAX);
  if (negative) return magnitude > kLargest ? LLONG_MIN : -static_cast<long long>(magnitude);
  return magnitude > kLargest ? LLONG_MAX : static_cast<long long>(magnitude);
}

std::size_t DigitRun(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - from;
}

// The longest decimal number at `from` (sign, digits, fraction, exponent),
// rounded to the nearest integer with halves to the even one.
long long RoundedDecimal(std::string_view text, std::size_t from) {
  std::size_t i = from;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t whole = DigitRun(text, i);
  i += whole;
  std::size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    fraction = DigitRun(text, i + 1);
    i += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (const std::size_t exponent = DigitRun(text, j); exponent > 0) i = j + exponent;
  }
  const std::string number(text.substr(from, i - from));
  const double value = std::strtod(number.c_str(), nullptr);
  if (value >= 9223372036854775808.0) return LLONG_MAX;
  if (value <= -9223372036854775808.0) return LLONG_MIN;
  return static_cast<long long>(std::nearbyint(value));
}

}  // namespace

ReferenceStream::ReferenceStream(std::string_view file) {
  for (std::size_t i = 0; i < file.size(); ++i) {
    const auto byte = static_cast<unsigned char>(file[i]);
    if (byte == 0x1A) {
      endMark_ = true;
      break;
    }
    if (byte == '\r' && i + 1 < file.size() && file[i + 1] == '\n') {
      bytes_.push_back('\n');
      ++i;
      continue;
    }
    bytes_.push_back(byte);
  }
}

int ReferenceStream::Next() {
  if (position_ < bytes_.size()) return bytes_[position_++];
  metEnd_ = true;
  return kEnd;
}

void ReferenceStream::PutBack() { --position_; }

// Past the last byte: at the physical end at once, at a 0x1A only once a
// read has met it.
bool ReferenceStream::AtEnd() const { return position_ >= bytes_.size() && (!endMark_ || metEnd_); }

ReferenceItem ReadReferenceItem(ReferenceStream& stream, std::size_t maxLength, bool text) {
  ReferenceItem item;
  int byte = stream.Next();
  while (IsBlankOrTab(byte)) byte = stream.Next();
  if (byte == kEnd) return item;
  bool quoted = false;
  bool first = true;
  for (;;) {
    if (byte == '\n') return item;
    if (byte == '\r') {
      if (int next = stream.Next(); next != '\n' && next != kEnd) stream.PutBack();
      return item;
    }
    if (byte == ',' && !quoted) return item;
    if (byte == '"' && first) {
      quoted = true;
    } else if (byte == '"' && quoted) {
      quoted = false;
      if (text) {
        DelimiterStep(stream, stream.Next());
        return item;
      }
    } else if (IsBlankOrTab(byte) && !quoted && !text) {
      DelimiterStep(stream, byte);
      return item;
    } else {
      if (byte == '&') item.Ampersand = true;
      if ((byte == '.' || byte == 'E' || byte == 'e') && !item.Ampersand) item.Fraction = true;
      if ((byte == 'D' || byte == 'd') && !item.Ampersand) {
        item.Fraction = true;
        if (!text) byte = byte == 'D' ? 'E' : 'e';
      }
      item.Text.push_back(static_cast<char>(byte));
    }
    first = false;
    byte = stream.Next();
    if (byte == kEnd) return item;
    if (item.Text.size() >= maxLength) {
      DelimiterStep(stream, byte);
      return item;
    }
  }
}

std::string ReadReferenceText(ReferenceStream& stream) { return ReadReferenceItem(stream, 4096, true).Text; }

long long ReadReferenceInteger(ReferenceStream& stream) { return IntegerOfItem(ReadReferenceItem(stream, 67, false)); }

long long IntegerOfItem(const ReferenceItem& item) {
  const std::string_view text = item.Text;
  std::size_t i = 0;
  while (i < text.size() && IsBlankOrTab(text[i])) ++i;
  if (item.Fraction) return RoundedDecimal(text, i);
  if (text.size() - i >= 2 && text[i] == '&') {
    switch (text[i + 1]) {
      case 'H': case 'h': return HeldToRange(DigitsFrom(text, i + 2, 16), false);
      case 'O': case 'o': return HeldToRange(DigitsFrom(text, i + 2, 8), false);
      case 'B': case 'b': return HeldToRange(DigitsFrom(text, i + 2, 2), false);
      default: return HeldToRange(DigitsFrom(text, i + 1, 8), false);
    }
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  return HeldToRange(DigitsFrom(text, i, 10), negative);
}

// ---------------------------------------------------------------------------
// The learner

ReferenceTable::ReferenceTable(int capacity) : Capacity(capacity), Rows(1) {}

ReferenceTable::ReferenceTable(const VocabularyTable& table) : Capacity(table.Capacity()), Rows(1) {
  for (int row = 1; row <= table.Count(); ++row) {
    Rows.push_back(table.Row(row));
    RowsOfWord[Rows.back().Word].push_back(row);
  }
}

int ReferenceTable::Find(const std::string& word) const {
  auto found = RowsOfWord.find(word);
  return found == RowsOfWord.end() ? 0 : found->second.front();
}

int ReferenceTable::Add(const std::string& word, bool start, bool end) {
  if (Count() >= Capacity) return 0;
  Rows.push_back(WordRow{word, start ? "1" : "0", "", end ? "1" : "0"});
  RowsOfWord[word].push_back(Count());
  return Count();
}

namespace {

struct Occurrence {
  std::string Word;
  bool Start = false;
  int Entry = 0;   // 0: not stored
  bool End = false;
  bool LastInSentence = false;
};

constexpr int kSentenceLimit = 10;
constexpr std::size_t kWordLimit = 200;

// Words of sentence positions [first, last] (counted from 1) of a line whose
// commas and marks are blanks already; a word ends the sentence when its
// last character stands at `last` - 1.
void CollectSentence(const std::string& line, std::size_t first, std::size_t last, std::vector<Occurrence>& list,
                     ReferenceTable& table) {
  bool firstWord = true;
  Occurrence* lastStored = nullptr;
  std::size_t p = first;
  while (p <= last) {
    if (line[p - 1] == ' ') {
      ++p;
      continue;
    }
    const std::size_t begin = p;
    while (p <= last && line[p - 1] != ' ') ++p;
    if (list.size() >= kWordLimit) break;
    Occurrence occurrence;
    occurrence.Word = line.substr(begin - 1, p - begin);
    occurrence.Start = firstWord;
    occurrence.End = p - 1 == last - 1;
    occurrence.Entry = table.Find(occurrence.Word);
    if (occurrence.Entry == 0) occurrence.Entry = table.Add(occurrence.Word, occurrence.Start, occurrence.End);
    list.push_back(occurrence);
    lastStored = &list.back();
    firstWord = false;
  }
  if (lastStored != nullptr) lastStored->LastInSentence = true;
}

// Every row of the word: a "0" flag takes the occurrence's flag; any other
// text stays.
void MergeFlags(const std::vector<Occurrence>& list, ReferenceTable& table) {
  for (const Occurrence& occurrence : list) {
    auto rows = table.RowsOfWord.find(occurrence.Word);
    if (rows == table.RowsOfWord.end()) continue;
    for (int row : rows->second) {
      WordRow& cells = table.Rows[static_cast<std::size_t>(row)];
      if (cells.Start == "0") cells.Start = occurrence.Start ? "1" : "0";
      if (cells.End == "0") cells.End = occurrence.End ? "1" : "0";
    }
  }
}

// The characters collected between "|" are compared with the row's decimal
// text; a list without its last "|" (read from a file) gets one first.
void AddLink(std::string& links, int toRow) {
  const std::string target = std::to_string(toRow);
  std::string collected;
  for (char c : links) {
    if (c != '|') {
      collected += c;
    } else if (collected == target) {
      return;
    } else {
      collected.clear();
    }
  }
  if (!links.empty() && links.back() != '|') links += '|';
  links += target + "|";
}

void Link(const std::vector<Occurrence>& list, ReferenceTable& table) {
  for (std::size_t r = 0; r + 1 < list.size(); ++r) {
    if (list[r].LastInSentence || list[r].Entry == 0 || list[r + 1].Entry == 0) continue;
    AddLink(table.Rows[static_cast<std::size_t>(list[r].Entry)].Links, list[r + 1].Entry);
  }
}

}  // namespace

void ReferenceLearn(std::string_view original, ReferenceTable& words, ReferenceTable& questions) {
  std::string line(original);
  const std::size_t length = line.size();
  if (length == 0) return;
  // Marks and commas become blanks; at most ten marks are taken.
  std::vector<std::size_t> ends{0};
  std::vector<bool> asks{false};
  for (std::size_t p = 1; p <= length && ends.size() <= kSentenceLimit; ++p) {
    char& c = line[p - 1];
    if (c == ',') {
      c = ' ';
    } else if (c == '.' || c == '!' || c == '?') {
      ends.push_back(p);
      asks.push_back(c == '?');
      c = ' ';
    }
  }
  if (ends.size() <= kSentenceLimit) {
    ends.push_back(length);
    asks.push_back(false);
  }
  // The words of each sentence, into the list of its kind.
  std::vector<Occurrence> statements, asked;
  for (std::size_t n = 1; n < ends.size(); ++n) {
    const std::size_t first = n == 1 ? 1 : ends[n - 1];
    if (asks[n]) {
      CollectSentence(line, first, ends[n], asked, questions);
    } else {
      CollectSentence(line, first, ends[n], statements, words);
    }
  }
  // Flags first, for every occurrence, then the links.
  MergeFlags(statements, words);
  MergeFlags(asked, questions);
  Link(statements, words);
  Link(asked, questions);
}

// ---------------------------------------------------------------------------
// The composer

namespace {

struct Generator {
  std::uint32_t State;
  // The next value R of the generator, scaled to 0..n-1 and rounded down.
  int Draw(int n) {
    State = State * 214013u + 2531011u;
    const long long value = static_cast<long long>((State >> 16) & 0x7FFFu);
    return static_cast<int>(value * n / 32768);
  }
};

// The row a link names: plain digits naming a row in use, else row 0.
int RowNamed(std::string_view link, int rows) {
  if (link.empty()) return 0;
  long long row = 0;
  for (char c : link) {
    if (!IsDigit(c)) return 0;
    row = row * 10 + (c - '0');
    if (row > rows) return 0;
  }
  return static_cast<int>(row);
}

// Link j of a list: the text after the j-th "|" (or from the start) up to
// the next "|" or the end.
std::string_view LinkNumber(std::string_view links, int j) {
  std::size_t begin = 0;
  for (int k = 0; k < j; ++k) begin = links.find('|', begin) + 1;
  std::size_t end = links.find('|', begin);
  return links.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

}  // namespace

ReferenceReply ComposeReferenceReply(const VocabularyTable& words, const VocabularyTable& questions,
                                     std::uint32_t state, int walkBound) {
  Generator generator{state};
  const int wordCount = words.Count();
  const int questionCount = questions.Count();
  if (wordCount == 0 && questionCount == 0) return {"I have no words in my vocabulary yet!", state, 0};

  int choice = 2;
  if (wordCount > 0 && questionCount > 0) choice = generator.Draw(3) + 1;
  if (wordCount <= 1) choice = 1;
  if (questionCount == 0) choice = 2;
  const bool question = choice == 1;
  const VocabularyTable& table = question ? questions : words;
  const int rows = question ? questionCount : wordCount;

  // The first word: drawn until it has begun a sentence, unless no row has.
  int row = generator.Draw(rows) + 1;
  auto started = [&](int r) { return table.Row(r).Start == "1"; };
  if (!started(row)) {
    bool any = false;
    for (int r = 1; r <= rows && !any; ++r) any = started(r);
    while (any && !started(row)) row = generator.Draw(rows) + 1;
  }

  static const WordRow kEmptyRow;
  ReferenceReply reply;
  for (;;) {
    const WordRow& cells = row == 0 ? kEmptyRow : table.Row(row);
    reply.Text += cells.Word;
    ++reply.Words;
    const int toss = generator.Draw(2);
    const bool ends = (cells.End == "1" && toss == 1) || cells.Links.empty() || (question && cells.Links == "0");
    if (ends || reply.Words >= walkBound) break;
    const int bars = static_cast<int>(std::count(cells.Links.begin(), cells.Links.end(), '|'));
    const int j = generator.Draw(bars);
    reply.Text += ' ';
    row = RowNamed(LinkNumber(cells.Links, j), rows);
  }
  reply.Text += question ? '?' : '.';
  reply.EndState = generator.State;
  return reply;
}

}  // namespace kivo::fuzz
