// The vocabulary file: header "WordCount,QuestionWordCount", one record of
// four quoted fields per row, an empty line and a time stamp line.
#pragma once

#include <functional>
#include <string>

#include "engine/vocabulary.h"
#include "storage/record_file.h"

namespace kivo {

// Called after each row written or read (the spinner and the pacing).
using RowProgress = std::function<void()>;

void WriteVocabulary(RecordFile& file, const VocabularyTable& words, const VocabularyTable& questions,
                     const std::string& time, const std::string& date, const RowProgress& afterRow);
// Reads a file written as above into the tables (raises 9 for a count out of
// range, before anything is changed).
void ReadVocabulary(RecordFile& file, VocabularyTable& words, VocabularyTable& questions,
                    const RowProgress& afterRow);

}  // namespace kivo
