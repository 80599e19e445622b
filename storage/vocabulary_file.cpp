// The vocabulary file.
#include "storage/vocabulary_file.h"

#include <algorithm>

#include "console/error_numbers.h"

namespace kivo {

namespace {

// A cell can go to the file untouched only when it has no double quote and is at most
// kLongestStoredCell bytes; otherwise it needs the mends of StoredCell.
bool FileCarriesAsItIs(std::string_view cell) {
  return cell.size() <= kLongestStoredCell && cell.find('"') == std::string_view::npos;
}

// Only a cell that fails the check is copied through StoredCell, so ordinary cells are written
// without building a new string.
void WriteCell(RecordFile& file, std::string_view cell, CellKind kind, bool last) {
  if (FileCarriesAsItIs(cell)) {
    file.WriteTextField(cell, last);
  } else {
    file.WriteTextField(StoredCell(cell, kind), last);
  }
}

// Each row is one record of four fields in the order Word, Start, Links, End; only End closes the
// record, and ReadRows reads the fields back in that same order.
void WriteRows(RecordFile& file, const VocabularyTable& table, const RowProgress& afterRow) {
  for (int row = 1; row <= table.Count(); ++row) {
    const WordRow& cells = table.Row(row);
    WriteCell(file, cells.Word, CellKind::Text, false);
    WriteCell(file, cells.Start, CellKind::Text, false);
    WriteCell(file, cells.Links, CellKind::Links, false);
    WriteCell(file, cells.End, CellKind::Text, true);
    if (afterRow) afterRow();
  }
}

void ReadRows(RecordFile& file, VocabularyTable& table, int count, const RowProgress& afterRow) {
  table.ReplaceRows(count, [&](int, WordRow& cells) {
    cells.Word = file.ReadTextItem();
    cells.Start = file.ReadTextItem();
    cells.Links = file.ReadTextItem();
    cells.End = file.ReadTextItem();
    if (afterRow) afterRow();
  });
}

// The header counts arrive as long long, so they are checked here before being narrowed to int for
// ReadRows.
bool FitsTable(long long count, const VocabularyTable& table) {
  return count >= 0 && count <= table.Capacity();
}

}  // namespace

// The cut comes first and the quote replacement second; a Links cell longer than the limit is
// shortened to end at its last "|", and one with no "|" in its first 4,095 bytes is written empty.
std::string StoredCell(std::string_view cell, CellKind kind) {
  std::string stored(cell.substr(0, kLongestStoredCell));
  if (kind == CellKind::Links && cell.size() > kLongestStoredCell) {
    // Only whole entries: a cut number would name another row.
    std::size_t lastBar = stored.rfind('|');
    stored.resize(lastBar == std::string::npos ? 0 : lastBar + 1);
  }
  std::replace(stored.begin(), stored.end(), '"', '\'');
  return stored;
}

// Order in the file: both counts as one record, statement rows, question rows, the empty line from
// EndRecord, then the stamp line.
void WriteVocabulary(RecordFile& file, const VocabularyTable& words, const VocabularyTable& questions,
                     const StampSource& stamp, const RowProgress& afterRow) {
  file.WriteIntegerField(words.Count(), false);
  file.WriteIntegerField(questions.Count(), true);
  WriteRows(file, words, afterRow);
  WriteRows(file, questions, afterRow);
  file.EndRecord();
  // The stamp is asked for only now, after every row is written.
  auto [time, date] = stamp();
  file.PrintToFile(time, LineEnding::NextZone);
  file.PrintToFile(date, LineEnding::NewLine);
}

void WriteVocabulary(RecordFile& file, const VocabularyTable& words, const VocabularyTable& questions,
                     const std::string& time, const std::string& date, const RowProgress& afterRow) {
  WriteVocabulary(file, words, questions, [&] { return std::pair{time, date}; }, afterRow);
}

void ReadVocabulary(RecordFile& file, VocabularyTable& words, VocabularyTable& questions,
                    const RowProgress& afterRow) {
  long long wordCount = file.ReadIntegerItem();
  long long questionCount = file.ReadIntegerItem();
  // A count the tables cannot hold refuses the whole file while the
  // vocabulary in memory is still untouched.
  if (!FitsTable(wordCount, words) || !FitsTable(questionCount, questions)) RaiseError(kErrorSubscriptOutOfRange);
  // Both counts were checked before either table is replaced, so a bad question count leaves the
  // words table untouched too.
  ReadRows(file, words, static_cast<int>(wordCount), afterRow);
  ReadRows(file, questions, static_cast<int>(questionCount), afterRow);
}

// No progress callback is passed, so rows are read without a spinner or pacing.
void ReadVocabularyFile(const std::string& path, VocabularyTable& words, VocabularyTable& questions) {
  RecordFile file;
  file.Open(path, FileMode::Input);
  ReadVocabulary(file, words, questions, nullptr);
  file.Close();
}

}  // namespace kivo
