// The checks behind the fuzz targets (see fuzz_checks.h).
#include "fuzz/fuzz_checks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/ascii.h"
#include "console/keyboard.h"
#include "console/random_clock.h"
#include "console/text_screen.h"
#include "engine/learner.h"
#include "engine/reply.h"
#include "engine/vocabulary.h"
#include "fuzz/reference_model.h"
#include "console/error_numbers.h"
#include "storage/record_file.h"
#include "storage/vocabulary_file.h"

namespace kivo::fuzz {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Reporting

// Text shown in a failure message: printable bytes as they are, others as
// \xNN, cut after 160 bytes.
std::string Shown(std::string_view text) {
  std::ostringstream out;
  out << '"';
  for (std::size_t i = 0; i < text.size() && i < 160; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      out << static_cast<char>(byte);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    }
  }
  if (text.size() > 160) out << "...(" << text.size() << " bytes)";
  out << '"';
  return out.str();
}

// The message is made only when the check fails.
template <typename Message>
void Expect(bool holds, Message&& message) {
  if (!holds) throw CheckFailure(message());
}

std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// FNV-1a of the bytes: a generator state that differs from input to input.
std::uint32_t SeedOf(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}

// ---------------------------------------------------------------------------
// Files

// A folder of its own for saves (in memory when /dev/shm can be used),
// removed when the process ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* const parents[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
    for (const char* parent : parents) {
      if (parent == nullptr) continue;
      std::string pattern = std::string(parent) + "/kivo-fuzz-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        return;
      }
    }
    throw CheckFailure("no scratch folder can be made");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

// The fuzz input as a file that RecordFile opens by name: a memory file
// reached through /proc/self/fd, or a plain file when that cannot be made.
class InputFile {
 public:
  InputFile() {
    fd_ = memfd_create("kivo-fuzz-input", MFD_CLOEXEC);
    if (fd_ >= 0) {
      path_ = "/proc/self/fd/" + std::to_string(fd_);
    } else {
      path_ = Scratch().Path() + "/input";
      fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
  }
  const std::string& Hold(std::string_view bytes) {
    Expect(fd_ >= 0 && ftruncate(fd_, 0) == 0, [] { return std::string("the input file cannot be emptied"); });
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      Expect(wrote > 0, [] { return std::string("the input file cannot be written"); });
      done += static_cast<std::size_t>(wrote);
    }
    return path_;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

const std::string& HoldAsFile(std::string_view bytes) {
  static InputFile file;
  return file.Hold(bytes);
}

// The checks run many thousand times a second: the files and tables they
// use are made once and put back to a known state for every input, instead
// of allocating a megabyte of read buffer and the tables' indexes each time.
RecordFile& SharedFile() {
  static RecordFile file;
  return file;
}

struct Tables {
  Tables() : Tables(kWordCapacity, kQuestionWordCapacity) {}
  Tables(int wordCapacity, int questionCapacity) : Words(wordCapacity), Questions(questionCapacity) {}
  VocabularyTable Words;
  VocabularyTable Questions;
};

// Rows 1..last as `pristine` holds them, assigning only those that differ.
void RestoreRows(std::vector<WordRow>& rows, const std::vector<WordRow>& pristine, std::size_t last) {
  for (std::size_t row = 1; row <= last && row < rows.size() && row < pristine.size(); ++row) {
    if (rows[row] != pristine[row]) rows[row] = pristine[row];
  }
}

// Puts `table` back as `pristine` holds it, assigning only the rows that
// differ: most inputs change a few rows of a thousand, and copying every
// row each time was most of a check's work. Rows above both counts are
// not looked at: learning and loading write no row above the count, and
// the file check fails the input that does. Rows that learning added above
// the pristine count are put back too, then left out of use. The link memo
// is left as the last input left it; the program meets stale memos after
// every load and clear, and AddLink checks a remembered place before it
// uses it.
void RestoreTable(VocabularyTable& table, const VocabularyTable& pristine) {
  if (table.Capacity() != pristine.Capacity()) {
    table = pristine;
    return;
  }
  auto restore = [&](int row, WordRow& cells) {
    if (cells != pristine.Row(row)) cells = pristine.Row(row);
  };
  if (table.Count() > pristine.Count()) table.ReplaceRows(table.Count(), restore);
  table.ReplaceRows(pristine.Count(), restore);
}

// Tables as `pristine` holds them, reusing the memory of earlier inputs.
Tables& TablesLike(Tables& tables, const Tables& pristine) {
  RestoreTable(tables.Words, pristine.Words);
  RestoreTable(tables.Questions, pristine.Questions);
  return tables;
}

// Puts a model back as `pristine` holds it, after learning grew it from
// there: learning adds rows and changes cells but never a stored word.
// Anything else makes a whole copy.
void RestoreModel(ReferenceTable& model, const ReferenceTable& pristine) {
  if (model.Count() < pristine.Count() || model.Capacity != pristine.Capacity) {
    model = pristine;
    return;
  }
  for (int row = model.Count(); row > pristine.Count(); --row) {
    auto found = model.RowsOfWord.find(model.Rows[static_cast<std::size_t>(row)].Word);
    if (found == model.RowsOfWord.end() || found->second.empty() || found->second.back() != row) {
      model = pristine;
      return;
    }
    found->second.pop_back();
    if (found->second.empty()) model.RowsOfWord.erase(found);
  }
  model.Rows.resize(pristine.Rows.size());
  RestoreRows(model.Rows, pristine.Rows, pristine.Rows.size());
}

const Tables& EmptyTables() {
  static const Tables empty;
  return empty;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// ---------------------------------------------------------------------------
// Tables

std::string RowText(const WordRow& row) {
  return Shown(row.Word) + "," + Shown(row.Start) + "," + Shown(row.Links) + "," + Shown(row.End);
}

void ExpectTablesEqual(const VocabularyTable& table, const ReferenceTable& model, const char* name) {
  Expect(table.Count() == model.Count(), [&] {
    return std::string(name) + ": " + std::to_string(table.Count()) + " rows, the model has " + std::to_string(model.Count());
  });
  for (int row = 1; row <= model.Count(); ++row) {
    const WordRow& cells = table.Row(row);
    const WordRow& expected = model.Rows[static_cast<std::size_t>(row)];
    Expect(cells == expected, [&] {
      return std::string(name) + " row " + std::to_string(row) + ": " + RowText(cells) + ", the model has " + RowText(expected);
    });
  }
}

// What the learner promises about its own tables: every link names a row
// in use and appears once, the flags are "0" or "1", no word is stored
// twice and Find finds each row.
void ExpectLearnedTableSound(const VocabularyTable& table, const char* name) {
  for (int row = 1; row <= table.Count(); ++row) {
    const WordRow& cells = table.Row(row);
    auto where = [&] { return std::string(name) + " row " + std::to_string(row) + " " + RowText(cells); };
    Expect((cells.Start == "0" || cells.Start == "1") && (cells.End == "0" || cells.End == "1"), where);
    Expect(table.Find(cells.Word) == row, where);
    std::vector<int> seen;
    std::string_view links = cells.Links;
    Expect(links.empty() || links.back() == '|', where);
    for (int n = 0; n < table.LinkCount(row); ++n) {
      const std::string_view link = table.LinkAt(row, n);
      int target = 0;
      for (char c : link) {
        if (c < '0' || c > '9' || target > table.Count()) {
          target = -1;
          break;
        }
        target = target * 10 + (c - '0');
      }
      Expect(!link.empty() && link[0] != '0' && target >= 1 && target <= table.Count(), where);
      Expect(std::find(seen.begin(), seen.end(), target) == seen.end(), where);
      seen.push_back(target);
    }
  }
}

// The longest Word of the rows in use.
std::size_t LongestWord(const VocabularyTable& table) {
  std::size_t longest = 0;
  for (int row = 1; row <= table.Count(); ++row) longest = std::max(longest, table.Row(row).Word.size());
  return longest;
}

// Replies, each compared with the model's reply for the same generator
// state. The model walks at most kWalkBound words, so equal replies keep
// the bound; the length test says the same without the model.
void ExpectReplies(const VocabularyTable& words, const VocabularyTable& questions, int count, std::uint32_t seed) {
  SetRandomState(seed);
  const std::size_t longest = std::max(LongestWord(words), LongestWord(questions));
  const std::size_t lengthBound = std::max<std::size_t>(kWalkBound * (longest + 1) + 1, 64);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t before = RandomState();
    const ReferenceReply expected = ComposeReferenceReply(words, questions, before, kWalkBound);
    const std::string reply = ComposeReply(words, questions);
    Expect(reply.size() <= lengthBound, [&] { return "reply of " + std::to_string(reply.size()) + " bytes: the walk went past its bound"; });
    Expect(reply == expected.Text, [&] {
      return "reply " + std::to_string(i) + " from state " + std::to_string(before) + ": " + Shown(reply) + ", the model gives " +
             Shown(expected.Text);
    });
    Expect(RandomState() == expected.EndState, [&] { return "reply " + std::to_string(i) + " drew a different number of values"; });
  }
}

void AppendRecord(std::string& bytes, const WordRow& row) {
  bytes += "\"" + StoredCell(row.Word, CellKind::Text) + "\",\"" + StoredCell(row.Start, CellKind::Text) + "\",\"" +
           StoredCell(row.Links, CellKind::Links) + "\",\"" + StoredCell(row.End, CellKind::Text) + "\"\r\n";
}

// Saves the tables, checks the bytes and the folder, loads them again and
// compares every cell with what the save wrote for it.
void ExpectRoundTrip(const VocabularyTable& words, const VocabularyTable& questions) {
  const std::string path = Scratch().Path() + "/ROUND.KV";
  RecordFile& out = SharedFile();
  out.Open(path, FileMode::Output);
  WriteVocabulary(out, words, questions, "12:34:56", "07-08-2009", nullptr);
  out.Close();
  std::string expected = std::to_string(words.Count()) + "," + std::to_string(questions.Count()) + "\r\n";
  for (int row = 1; row <= words.Count(); ++row) AppendRecord(expected, words.Row(row));
  for (int row = 1; row <= questions.Count(); ++row) AppendRecord(expected, questions.Row(row));
  expected += "\r\n12:34:56      07-08-2009\r\n";
  const std::string saved = ReadWholeFile(path);
  Expect(saved == expected, [&] { return "saved bytes " + Shown(saved) + ", expected " + Shown(expected); });
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Scratch().Path())) names.push_back(entry.path().filename().string());
  Expect(names == std::vector<std::string>{"ROUND.KV"}, [&] { return "the save left " + std::to_string(names.size()) + " files"; });

  static Tables loadedTables;
  VocabularyTable& loadedWords = TablesLike(loadedTables, EmptyTables()).Words;
  VocabularyTable& loadedQuestions = loadedTables.Questions;
  RecordFile& in = SharedFile();
  in.Open(path, FileMode::Input);
  ReadVocabulary(in, loadedWords, loadedQuestions, nullptr);
  in.Close();
  Expect(loadedWords.Count() == words.Count() && loadedQuestions.Count() == questions.Count(),
         [] { return std::string("the counts did not come back"); });
  const std::pair<const VocabularyTable*, const VocabularyTable*> tables[] = {{&words, &loadedWords},
                                                                            {&questions, &loadedQuestions}};
  for (const auto& [original, loaded] : tables) {
    for (int row = 1; row <= original->Count(); ++row) {
      const WordRow& a = original->Row(row);
      const WordRow& b = loaded->Row(row);
      const std::string sent[] = {StoredCell(a.Word, CellKind::Text), StoredCell(a.Start, CellKind::Text),
                                  StoredCell(a.Links, CellKind::Links), StoredCell(a.End, CellKind::Text)};
      const std::string* back[] = {&b.Word, &b.Start, &b.Links, &b.End};
      for (int column = 0; column < 4; ++column) {
        Expect(sent[column] == *back[column], [&] {
          return "row " + std::to_string(row) + ": " + Shown(sent[column]) + " came back as " + Shown(*back[column]);
        });
      }
    }
  }
}

// A line from the words of some rows in use, so that the learner meets
// loaded rows: their flags, their links and their repeated words.
std::string LineFromRows(const VocabularyTable& table, int rows, char mark) {
  std::string line;
  for (int row = 1; row <= std::min(rows, table.Count()); ++row) {
    line += table.Row(row).Word.substr(0, 64);
    line += ' ';
  }
  line += mark;
  return line;
}

// Upper-cases a to z and appends the blank, as the conversation loop does.
// CR and 0x1A are left out: no typed line holds a byte below 32, and an
// imported item ends at either.
std::string AsTypedLine(std::string_view text) {
  std::string line(text);
  std::erase_if(line, [](char c) { return c == '\r' || c == '\x1A'; });
  return AsciiUpperCase(std::move(line)) + ' ';
}

// ---------------------------------------------------------------------------
// The line editor

struct EditModel {
  std::string Line;
  std::size_t Pos = 0;
  std::vector<std::string> Finished;

  void Apply(const std::string& key) {
    const std::size_t length = Line.size();
    const int code = key.size() == 2 && static_cast<unsigned char>(key[0]) == 255 ? 256 * static_cast<unsigned char>(key[1]) + 255
                     : key.size() == 1 ? static_cast<unsigned char>(key[0])
                                       : -1;
    auto extended = [](char letter) { return 256 * letter + 255; };
    if (code >= 32 && code <= 255) {
      Line.insert(Pos++, 1, static_cast<char>(code));
    } else if (code == 9) {
      const std::size_t blanks = 8 - Pos % 8;
      Line.insert(Pos, blanks, ' ');
      Pos += blanks;
    } else if (code == 8) {
      if (Pos > 0) Line.erase(--Pos, 1);
    } else if (code == extended(keys::kDelete)) {
      if (Pos < length) Line.erase(Pos, 1);
    } else if (code == 27) {
      Line.clear();
      Pos = 0;
    } else if (code == extended(keys::kLeft)) {
      if (Pos > 0) --Pos;
    } else if (code == extended(keys::kRight)) {
      if (Pos < length) ++Pos;
    } else if (code == extended(keys::kHome)) {
      Pos = 0;
    } else if (code == extended(keys::kEnd)) {
      Pos = length;
    } else if (code == extended(keys::kUp)) {
      if (Pos >= 80) Pos -= 80;
    } else if (code == extended(keys::kDown)) {
      if (Pos + 80 <= length) Pos += 80;
    } else if (code == 13 || code == 10) {
      Finished.push_back(Line);
      Line.clear();
      Pos = 0;
    }
  }
};

// The cells of rows above `top` and below `bottom` are as they were. It runs
// after every key, so the rows are compared as two blocks of bytes and the
// cell is looked for only when they differ.
static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as bytes");
void ExpectOutsideUnchanged(const Page& page, const Page& before, int top, int bottom) {
  const std::size_t aboveEnd = static_cast<std::size_t>(top - 1) * kScreenColumns;
  const std::size_t belowBegin = static_cast<std::size_t>(bottom) * kScreenColumns;
  const std::size_t all = page.Cells.size();
  if (std::memcmp(page.Cells.data(), before.Cells.data(), aboveEnd * sizeof(Cell)) == 0 &&
      std::memcmp(page.Cells.data() + belowBegin, before.Cells.data() + belowBegin, (all - belowBegin) * sizeof(Cell)) == 0) {
    return;
  }
  for (std::size_t cell = 0; cell < all; ++cell) {
    if ((cell < aboveEnd || cell >= belowBegin) && !(page.Cells[cell] == before.Cells[cell])) {
      throw CheckFailure("cell " + std::to_string(cell / kScreenColumns + 1) + "," + std::to_string(cell % kScreenColumns + 1) +
                         " outside the window " + std::to_string(top) + "-" + std::to_string(bottom) + " changed");
    }
  }
}

// While the editor waits: one insertion mark, inside the window, and every
// cell of the window around it shows the line as the model has it.
void ExpectEcho(const EditModel& model, int top, int bottom, const Page& before) {
  const Page page = Screen().CopyVisiblePage();
  // Marks are looked for inside the window only: `before` has none, so a
  // mark outside the window is a changed cell for ExpectOutsideUnchanged.
  const int windowBegin = (top - 1) * kScreenColumns;
  const int windowEnd = bottom * kScreenColumns;
  int mark = -1;
  for (int i = windowBegin; i < windowEnd; ++i) {
    if (!page.Cells[static_cast<std::size_t>(i)].Marked) continue;
    Expect(mark == -1, [] { return std::string("two insertion marks"); });
    mark = i;
  }
  Expect(mark != -1, [] { return std::string("no insertion mark in the window"); });
  // The cells of the window that hold the line, as the mark places it.
  const long long lineBegin = static_cast<long long>(mark) - static_cast<long long>(model.Pos);
  const long long from = std::max<long long>(windowBegin, lineBegin);
  const long long to = std::min<long long>(windowEnd, lineBegin + static_cast<long long>(model.Line.size()));
  for (long long cell = from; cell < to; ++cell) {
    const auto p = static_cast<std::size_t>(cell - lineBegin);
    const auto shown = page.Cells[static_cast<std::size_t>(cell)].Glyph;
    const auto wanted = static_cast<std::uint8_t>(model.Line[p]);
    Expect(shown == wanted, [&] {
      return "position " + std::to_string(p) + " of the line " + Shown(model.Line) + " (insertion point " + std::to_string(model.Pos) +
             ") shows byte " + std::to_string(shown);
    });
  }
  ExpectOutsideUnchanged(page, before, top, bottom);
}

void ExpectEditEnded(int top, int bottom, const Page& before) {
  const Page page = Screen().CopyVisiblePage();
  const bool marked = std::any_of(page.Cells.begin(), page.Cells.end(), [](const Cell& cell) { return cell.Marked; });
  Expect(!marked, [] { return std::string("an insertion mark stayed behind"); });
  const int row = Screen().CursorRow();
  Expect(row >= top && row <= bottom, [&] { return "the cursor left the window: row " + std::to_string(row); });
  ExpectOutsideUnchanged(page, before, top, bottom);
}

// The number a typed line stands for, where the rules settle it exactly:
// small enough that no holding at the largest number is involved.
void ExpectNumberOfLine(const std::string& line, long long number) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::size_t end = start;
  for (bool quoted = false; end < line.size(); ++end) {
    if (line[end] == '"') quoted = !quoted;
    if (line[end] == ',' && !quoted) break;
  }
  const std::string item = line.substr(start, end - start);
  auto fail = [&] { return "the line " + Shown(line) + " gave " + std::to_string(number); };
  auto digitsFrom = [&](std::size_t i, int radix, std::size_t& count) {
    long double value = 0;
    count = 0;
    for (; i < item.size(); ++i, ++count) {
      const char c = item[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
      if (digit >= radix) break;
      value = value * radix + digit;
    }
    return value;
  };
  std::size_t count = 0;
  const int radix = item.size() >= 2 && item[0] == '&'
                        ? (item[1] == 'H' || item[1] == 'h' ? 16 : item[1] == 'O' || item[1] == 'o' ? 8 : item[1] == 'B' || item[1] == 'b' ? 2 : 0)
                        : 0;
  if (radix != 0) {
    const long double value = digitsFrom(2, radix, count);
    if (value < 1e18L) Expect(number == static_cast<long long>(value), fail);
    return;
  }
  if (item.find_first_of(".EeDd") != std::string::npos) {
    // Sign, digits, fraction and exponent, with D as an exponent mark.
    std::string text;
    std::size_t i = 0;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) text += item[i++];
    while (i < item.size() && item[i] >= '0' && item[i] <= '9') text += item[i++];
    if (i < item.size() && item[i] == '.') {
      text += item[i++];
      while (i < item.size() && item[i] >= '0' && item[i] <= '9') text += item[i++];
    }
    if (text.find_first_of("0123456789") == std::string::npos) {
      Expect(number == 0, fail);
      return;
    }
    if (i < item.size() && std::string_view("EeDd").find(item[i]) != std::string_view::npos) {
      std::string exponent = "e";
      std::size_t j = i + 1;
      if (j < item.size() && (item[j] == '+' || item[j] == '-')) exponent += item[j++];
      const std::size_t digits = j;
      while (j < item.size() && item[j] >= '0' && item[j] <= '9') exponent += item[j++];
      if (j > digits) text += exponent;
    }
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::fabs(value) < 1e18) Expect(number == static_cast<long long>(std::nearbyint(value)), fail);
    return;
  }
  const bool negative = !item.empty() && item[0] == '-';
  const bool signed_ = !item.empty() && (item[0] == '-' || item[0] == '+');
  const long double magnitude = digitsFrom(signed_ ? 1 : 0, 10, count);
  if (magnitude < 1e18L) Expect(number == static_cast<long long>(negative ? -magnitude : magnitude), fail);
}

// Key presses from bytes as the headless front-end reads them: byte 255 and
// the byte after it are one extended key, every other byte one key.
std::vector<std::string> KeysOf(std::string_view bytes) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 255 && i + 1 < bytes.size()) {
      keys.emplace_back(bytes.substr(i, 2));
      ++i;
    } else {
      keys.emplace_back(1, bytes[i]);
    }
  }
  return keys;
}

// Puts the keyboard back however the check ends.
struct KeyboardGuard {
  ~KeyboardGuard() {
    Keys().SetStarveHandler(nullptr);
    Keys().Reset();
  }
};

}  // namespace

// ---------------------------------------------------------------------------

void CheckTokenizer(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the reads: bit k set makes every eighth read,
  // from the k-th on, an integer read.
  const unsigned pattern = size > 0 ? data[0] : 0;
  const std::string_view file = size > 0 ? AsText(data + 1, size - 1) : std::string_view{};
  RecordFile& reader = SharedFile();
  reader.Open(HoldAsFile(file), FileMode::Input);
  ReferenceStream model(file);
  for (std::size_t read = 0;; ++read) {
    const bool atEnd = reader.AtEnd();
    Expect(atEnd == model.AtEnd(), [&] { return "before read " + std::to_string(read) + ", AtEnd is " + (atEnd ? "true" : "false"); });
    if (atEnd) break;
    Expect(read <= file.size() + 1, [&] { return "read " + std::to_string(read) + " items from " + std::to_string(file.size()) + " bytes"; });
    if ((pattern >> (read % 8)) & 1u) {
      const long long got = reader.ReadIntegerItem();
      const ReferenceItem item = ReadReferenceItem(model, RecordFile::kIntegerItemLength, false);
      const long long expected = IntegerOfItem(item);
      Expect(got == expected, [&] {
        return "integer read " + std::to_string(read) + " gave " + std::to_string(got) + " for the item " + Shown(item.Text) +
               ", expected " + std::to_string(expected);
      });
    } else {
      const std::string got = reader.ReadTextItem();
      const std::string expected = ReadReferenceText(model);
      Expect(got == expected, [&] { return "text read " + std::to_string(read) + " gave " + Shown(got) + ", expected " + Shown(expected); });
      Expect(got.size() <= RecordFile::kTextItemLength, [] { return std::string("a text item longer than 4096 bytes"); });
    }
  }
  // Past the end: empty items and zeros, and still the end.
  Expect(reader.ReadTextItem().empty() && reader.ReadIntegerItem() == 0 && reader.AtEnd(),
         [] { return std::string("reading past the end gave something"); });
  reader.Close();
}

void CheckVocabularyFile(const std::uint8_t* data, std::size_t size) {
  const std::string_view file = AsText(data, size);
  // A small vocabulary is there before the load: rows above the new counts
  // must keep it, and a refused file must leave it alone.
  static const Tables earlier = [] {
    Tables learned;
    LearnLine("EARLIER WORDS STAY HERE. DO THEY STAY? ", learned.Words, learned.Questions);
    return learned;
  }();
  static Tables tables;
  VocabularyTable& words = TablesLike(tables, earlier).Words;
  VocabularyTable& questions = tables.Questions;
  const VocabularyTable& wordsBefore = earlier.Words;
  const VocabularyTable& questionsBefore = earlier.Questions;

  ReferenceStream model(file);
  const long long wordCount = ReadReferenceInteger(model);
  const long long questionCount = ReadReferenceInteger(model);
  const bool fits = wordCount >= 0 && wordCount <= kWordCapacity && questionCount >= 0 && questionCount <= kQuestionWordCapacity;

  int raised = 0;
  RecordFile& reader = SharedFile();
  reader.Open(HoldAsFile(file), FileMode::Input);
  try {
    ReadVocabulary(reader, words, questions, nullptr);
  } catch (const RaisedError& error) {
    raised = error.Number;
  }
  reader.Close();
  // Rows from `from` up to the capacity.
  auto sameRows = [](const VocabularyTable& a, const VocabularyTable& b, int from) {
    for (int row = from; row <= a.Capacity(); ++row) {
      if (a.Row(row) != b.Row(row)) return false;
    }
    return a.Capacity() == b.Capacity();
  };
  if (!fits) {
    Expect(raised == kErrorSubscriptOutOfRange, [&] { return "counts " + std::to_string(wordCount) + "," + std::to_string(questionCount) + " raised " + std::to_string(raised); });
    Expect(words.Count() == wordsBefore.Count() && questions.Count() == questionsBefore.Count() &&
               sameRows(words, wordsBefore, 0) && sameRows(questions, questionsBefore, 0),
           [] { return std::string("a refused file changed the vocabulary"); });
    return;
  }
  Expect(raised == 0, [&] { return "the load raised " + std::to_string(raised); });
  Expect(words.Count() == wordCount && questions.Count() == questionCount, [&] {
    return "the counts are " + std::to_string(words.Count()) + "," + std::to_string(questions.Count()) + ", the file says " +
           std::to_string(wordCount) + "," + std::to_string(questionCount);
  });
  for (VocabularyTable* table : {&words, &questions}) {
    for (int row = 1; row <= table->Count(); ++row) {
      WordRow expected;
      expected.Word = ReadReferenceText(model);
      expected.Start = ReadReferenceText(model);
      expected.Links = ReadReferenceText(model);
      expected.End = ReadReferenceText(model);
      const WordRow& cells = table->Row(row);
      Expect(cells == expected, [&] { return "loaded row " + std::to_string(row) + ": " + RowText(cells) + ", the file holds " + RowText(expected); });
    }
  }
  Expect(sameRows(words, wordsBefore, words.Count() + 1) && sameRows(questions, questionsBefore, questions.Count() + 1),
         [] { return std::string("the load changed rows above the new counts"); });

  ExpectReplies(words, questions, 16, SeedOf(file));
  // Half of the inputs (by their hash) are saved and loaded again: the
  // round trip is the slowest step, and the fuzzer makes more inputs instead.
  if ((SeedOf(file) & 1u) == 0) ExpectRoundTrip(words, questions);

  // Learning on top of what was loaded: its flags, links and repeated words.
  ReferenceTable modelWords(words), modelQuestions(questions);
  for (const std::string& line : {LineFromRows(words, 12, '.'), LineFromRows(questions, 12, '?'), std::string("EARLIER WORDS STAY ")}) {
    LearnLine(line, words, questions);
    ReferenceLearn(line, modelWords, modelQuestions);
  }
  ExpectTablesEqual(words, modelWords, "statements after learning");
  ExpectTablesEqual(questions, modelQuestions, "questions after learning");
  ExpectReplies(words, questions, 4, SeedOf(file) ^ 0x5A5A5A5Au);
}

void CheckLearner(const std::uint8_t* data, std::size_t size) {
  // The control byte: bit 0 nearly fills the statement table first, bit 1
  // the question table; bit 3 makes both tables small (48 and 24 rows
  // instead of the program's sizes), so that a short input fills them;
  // bits 2 and 4 together save and load at the end.
  const unsigned control = size > 0 ? data[0] : 0;
  const std::string_view text = size > 0 ? AsText(data + 1, size - 1) : std::string_view{};
  const unsigned fill = control & 3u;
  const bool fullSize = (control & 8u) == 0;
  // The eight starting points, made once, and a working copy of each that
  // every input puts back to its start.
  static const std::array<Tables, 8> starts = [] {
    std::array<Tables, 8> made;
    for (unsigned start = 0; start < 8; ++start) {
      Tables& tables = made[start];
      if ((start & 4u) == 0) tables = Tables(48, 24);
      if (start & 1u) {
        for (int i = 1; i <= tables.Words.Capacity() - 8; ++i) tables.Words.Add("F" + std::to_string(i), "1", "0");
      }
      if (start & 2u) {
        for (int i = 1; i <= tables.Questions.Capacity() - 8; ++i) tables.Questions.Add("Q" + std::to_string(i), "1", "0");
      }
    }
    return made;
  }();
  struct Models {
    ReferenceTable Words, Questions;
  };
  // The models of the same starting points, kept the same way.
  static const std::vector<Models> modelStarts = [] {
    std::vector<Models> made;
    for (unsigned start = 0; start < 8; ++start) made.push_back({ReferenceTable(starts[start].Words), ReferenceTable(starts[start].Questions)});
    return made;
  }();
  static std::array<Tables, 8> working;
  static std::vector<Models> workingModels = modelStarts;
  const unsigned start = fill | (fullSize ? 4u : 0u);
  VocabularyTable& words = TablesLike(working[start], starts[start]).Words;
  VocabularyTable& questions = working[start].Questions;
  ReferenceTable& modelWords = workingModels[start].Words;
  ReferenceTable& modelQuestions = workingModels[start].Questions;
  RestoreModel(modelWords, modelStarts[start].Words);
  RestoreModel(modelQuestions, modelStarts[start].Questions);

  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = AsTypedLine(text.substr(begin, end - begin));
    LearnLine(line, words, questions);
    ReferenceLearn(line, modelWords, modelQuestions);
    begin = end + 1;
  }
  ExpectTablesEqual(words, modelWords, "statements");
  ExpectTablesEqual(questions, modelQuestions, "questions");
  ExpectLearnedTableSound(words, "statements");
  ExpectLearnedTableSound(questions, "questions");
  ExpectReplies(words, questions, 16, SeedOf(text));
  // Saving a nearly full table of the program's size is slow and adds
  // nothing that the small tables and the file checks do not reach.
  if ((control & 0x14u) == 0x14u && !(fullSize && fill != 0)) ExpectRoundTrip(words, questions);
}

void CheckLineInput(const std::uint8_t* data, std::size_t size) {
  auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
  int top = 1 + static_cast<int>(byte(0) % 25);
  int bottom = 1 + static_cast<int>(byte(1) % 25);
  if (top > bottom) std::swap(top, bottom);
  const int foreground = static_cast<int>(byte(2) & 15u);
  const int background = static_cast<int>((byte(2) >> 4) & 7u);
  const bool numbers = (byte(2) & 0x80u) != 0;
  const unsigned control = byte(3);
  static const std::string kPrompts[] = {"", " USER: ", "Text File to Load : ", std::string(100, 'P')};
  const std::string& prompt = kPrompts[control & 3u];
  const bool bursts = (control & 4u) != 0;   // several keys at once, up to 20
  const bool parked = (control & 8u) != 0;   // the cursor parked at the window's end
  const int startRow = top + static_cast<int>((control >> 4) % static_cast<unsigned>(bottom - top + 1));
  const int startColumn = 1 + static_cast<int>(byte(4) % 80);
  const std::vector<std::string> keys = KeysOf(size > 5 ? AsText(data + 5, size - 5) : std::string_view{});

  KeyboardGuard guard;
  Keys().Reset();
  TextScreen& screen = Screen();
  screen.OpenScreen();
  // Something on every row, so that a stray write outside the window shows.
  for (int row = 1; row <= kScreenRows; ++row) {
    screen.SetColour(row % 16, (row / 3) % 8);
    screen.MoveCursor(row, 1);
    screen.PrintText(std::string(79, static_cast<char>('A' + row)));
  }
  screen.SetTextWindow(top, bottom);
  screen.SetColour(foreground, background);
  if (parked) {
    screen.MoveCursor(bottom, 1);
    screen.PrintText(std::string(80, '='));
  } else {
    screen.MoveCursor(startRow, startColumn);
  }
  const Page before = screen.CopyVisiblePage();

  EditModel model;
  std::size_t next = 0;
  std::size_t burst = 0;
  Keys().SetStarveHandler([&] {
    ExpectEcho(model, top, bottom, before);
    std::vector<std::string> chunk;
    if (next >= keys.size()) {
      chunk.push_back("\r");
    } else {
      const std::size_t wanted = bursts ? 1 + (burst++ * 7) % 20 : 1;
      const std::size_t taken = std::min(wanted, keys.size() - next);
      chunk.assign(keys.begin() + static_cast<long>(next), keys.begin() + static_cast<long>(next + taken));
      next += taken;
    }
    // The queue holds 15 keys: the oldest of a longer burst are lost.
    const std::size_t lost = chunk.size() > 15 ? chunk.size() - 15 : 0;
    for (std::size_t i = lost; i < chunk.size(); ++i) model.Apply(chunk[i]);
    for (const std::string& key : chunk) Keys().Push(key);
  });

  for (std::size_t lines = 0;; ++lines) {
    if (numbers) {
      const long long number = ReadNumber(prompt);
      Expect(lines < model.Finished.size(), [] { return std::string("ReadNumber returned before Enter"); });
      ExpectNumberOfLine(model.Finished[lines], number);
    } else {
      const std::string line = ReadLine(prompt);
      Expect(lines < model.Finished.size(), [] { return std::string("ReadLine returned before Enter"); });
      Expect(line == model.Finished[lines], [&] { return "ReadLine gave " + Shown(line) + ", the keys make " + Shown(model.Finished[lines]); });
    }
    ExpectEditEnded(top, bottom, before);
    if (next >= keys.size() && Keys().Empty()) break;
  }
}

}  // namespace kivo::fuzz
