// The file-error handling: while a file command runs, an error it raises is
// shown with the file's name and ends the command, leaving no file open.
#pragma once

#include <string>

#include "engine/conversation_state.h"

namespace kivo {

// Puts the file-error handling in force for a command that works on `fileName`.
void BeginFileCommand(FileSession& files, const std::string& fileName);
void EndFileCommand(FileSession& files);
// The file-error handling (errors other than 58, which the save asks about itself).
void FileErrorHandler(ConversationState& state, int number);
// The overwrite question, in the conversation window; true when the answer
// is Y. The two lines stay on the screen.
bool AskToOverwrite(ConversationState& state);

}  // namespace kivo
