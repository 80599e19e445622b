// "#TEXT" (minimal first version).
#include "storage/text_import.h"

namespace kivo {

void ImportText(ConversationState&) {}
bool ImportAtEnd(ConversationState&) { return true; }
void FinishImport(ConversationState& state) { state.ImportActive = false; }
std::string NextImportItem(ConversationState&) { return {}; }

}  // namespace kivo
