// "#LOAD", "#SAVE", the load at start-up, the progress indicator and the
// file-error handling.
#pragma once

#include <string>

#include "engine/conversation.h"

namespace kivo {

std::string ApplyDefaultExtension(const std::string& name);
void LoadVocabulary(ConversationState& state);
// Writes the vocabulary to a new file that replaces the old one only once
// it is complete; asks before replacing an existing file.
void SaveVocabulary(ConversationState& state);
void ProgressSpinner(ConversationState& state);   // one step at row 24, column 45
// Puts the file-error handling in force for a command that works on `fileName`.
void BeginFileCommand(ConversationState& state, const std::string& fileName);
void EndFileCommand(ConversationState& state);
// The file-error handling (errors other than 58, which the save asks about itself).
void FileErrorHandler(ConversationState& state, int number);

}  // namespace kivo
