// The vocabulary file.
#include "storage/vocabulary_file.h"

#include "shell/error_table.h"

namespace kivo {

namespace {

void WriteRows(RecordFile& file, const VocabularyTable& table, const RowProgress& afterRow) {
  for (int row = 1; row <= table.Count(); ++row) {
    const WordRow& cells = table.Row(row);
    file.WriteTextField(cells.Word, false);
    file.WriteTextField(cells.Start, false);
    file.WriteTextField(cells.Links, false);
    file.WriteTextField(cells.End, true);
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

bool FitsTable(long long count, const VocabularyTable& table) {
  return count >= 0 && count <= table.Capacity();
}

}  // namespace

void WriteVocabulary(RecordFile& file, const VocabularyTable& words, const VocabularyTable& questions,
                     const StampSource& stamp, const RowProgress& afterRow) {
  file.WriteIntegerField(words.Count(), false);
  file.WriteIntegerField(questions.Count(), true);
  WriteRows(file, words, afterRow);
  WriteRows(file, questions, afterRow);
  file.EndRecord();
  auto [time, date] = stamp();
  file.PrintToFile(time, Ending::NextZone);
  file.PrintToFile(date, Ending::NewLine);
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
  ReadRows(file, words, static_cast<int>(wordCount), afterRow);
  ReadRows(file, questions, static_cast<int>(questionCount), afterRow);
}

}  // namespace kivo
