// The vocabulary file (minimal first version).
#include "storage/vocabulary_file.h"

namespace kivo {

void WriteVocabulary(RecordFile&, const VocabularyTable&, const VocabularyTable&, const std::string&,
                     const std::string&, const RowProgress&) {}
void ReadVocabulary(RecordFile&, VocabularyTable&, VocabularyTable&, const RowProgress&) {}

}  // namespace kivo
