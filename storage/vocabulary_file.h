// The vocabulary file: header "WordCount,QuestionWordCount", one record of
// four quoted fields per row, an empty line and a time stamp line.
//
// Cells are written as the tables hold them, so that the bytes match what
// the other program writes for the same vocabulary, with two mends that
// keep every saved file loading back row for row. The format has no escape
// for a double quote, which would end the cell early: each one inside a
// cell is written as an apostrophe. The reader stops an item at 4,096
// bytes, so a longer cell would spill into the next: a cell is written cut
// to 4,095 bytes, a Links cell after its last whole entry.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/vocabulary.h"
#include "storage/record_file.h"

namespace kivo {

// The longest cell written whole: one byte less than a text item may hold,
// so that the closing quote is read as part of the cell.
constexpr std::size_t kLongestStoredCell = RecordFile::kTextItemLength - 1;

enum class CellKind { Text, Links };

// A cell as the file carries it (the two mends above).
std::string StoredCell(std::string_view cell, CellKind kind);

// Called after each row written or read (the spinner and the pacing).
using RowProgress = std::function<void()>;

// The time ("HH:MM:SS") and date ("MM-DD-YYYY") of the stamp line, asked
// for when that line is written, after the rows.
using StampSource = std::function<std::pair<std::string, std::string>()>;

void WriteVocabulary(RecordFile& file, const VocabularyTable& words, const VocabularyTable& questions,
                     const StampSource& stamp, const RowProgress& afterRow);
void WriteVocabulary(RecordFile& file, const VocabularyTable& words, const VocabularyTable& questions,
                     const std::string& time, const std::string& date, const RowProgress& afterRow);
// Reads a file written as above into the tables, in place: rows 1 to each
// new count are replaced, rows above keep what they held. A header count
// below 0 or above a table's capacity raises 9 before anything is changed.
void ReadVocabulary(RecordFile& file, VocabularyTable& words, VocabularyTable& questions,
                    const RowProgress& afterRow);
// Reads the vocabulary file at `path` whole, at once, into the tables (for
// tools that show a file without the program: no screen, no pacing).
// Raises the error of the open or the read.
void ReadVocabularyFile(const std::string& path, VocabularyTable& words, VocabularyTable& questions);

}  // namespace kivo
