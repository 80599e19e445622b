// The vocabulary file: header "WordCount,QuestionWordCount", one record of
// four quoted fields per row, an empty line and a time stamp line.
//
// Cells are written exactly as the tables hold them, so that the bytes match
// what the other program writes for the same vocabulary. The format has no
// escape for a double quote: a word holding one is written unchanged too,
// and reading such a file back splits that cell where the quote stands.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/vocabulary.h"
#include "storage/record_file.h"

namespace kivo {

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

}  // namespace kivo
