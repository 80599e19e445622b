// "#TEXT" and the import turns of the conversation loop.
#pragma once

#include <string>

#include "engine/conversation.h"

namespace kivo {

void ImportText(ConversationState& state);
// Loop head, while importing: true when the file is exhausted.
bool ImportAtEnd(ConversationState& state);
// Closes the import file, clears ImportActive and the conversation window.
void FinishImport(ConversationState& state);
// The next item of the import file, valid until the next read; advances
// the progress indicator.
const std::string& NextImportItem(ConversationState& state);

}  // namespace kivo
