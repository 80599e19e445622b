// Words the tables hold that no file holds yet go to a recovery file when
// the program ends, and before "#NEW" or "#LOAD" replaces them, so that
// nothing typed is lost.
#pragma once

#include <string>
#include <vector>

#include "engine/conversation_state.h"

namespace kivo {

// Writes a recovery file when recovery is on and the tables hold words not
// loaded, saved or kept yet; remembers them as kept. Returns the new file's
// path, or "" when none was written. Never throws: a failure becomes one of
// the `notices` (for the user, once the screen is gone).
std::string KeepUnsavedWords(VocabularyState& vocabulary, std::vector<std::string>& notices);

// The same before a command that replaces the tables, so that the command
// can stop: raises 57 when the words could not be kept, leaving them in the
// tables to be saved.
void KeepUnsavedWordsOrStop(VocabularyState& vocabulary, std::vector<std::string>& notices);

}  // namespace kivo
