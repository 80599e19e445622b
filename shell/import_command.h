// "#TEXT" and the import turns of the conversation loop: the command opens
// the file; the loop then takes one item per turn until the file is
// exhausted.
#pragma once

#include <string>
#include <string_view>

#include "engine/conversation_state.h"
#include "shell/dispatcher.h"

namespace kivo {

EchoedLine ImportText(ConversationState& state);
// Loop head, while importing: true when the file is exhausted.
bool ImportAtEnd(FileSession& files);
// Closes the import file, clears ImportActive and the conversation window.
void FinishImport(FileSession& files, const ScreenStyle& style);
// The next item of the import file, valid until the next read; advances
// the progress indicator.
const std::string& NextImportItem(FileSession& files);

}  // namespace kivo
