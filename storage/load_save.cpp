// "#LOAD", "#SAVE" (minimal first version).
#include "storage/load_save.h"

namespace kivo {

std::string ApplyDefaultExtension(const std::string& name) { return name; }
void LoadVocabulary(ConversationState&) {}
void SaveVocabulary(ConversationState&) {}
void ProgressSpinner(ConversationState&) {}
void BeginFileCommand(ConversationState&, const std::string&) {}
void EndFileCommand(ConversationState&) {}
void FileErrorHandler(ConversationState&, int) {}

}  // namespace kivo
