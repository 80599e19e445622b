// "##", "#LIST", "#VER", "#?", "#SCREENS", "#CLS".
#pragma once

#include "engine/conversation.h"

namespace kivo {

void ShowWordCounts(ConversationState& state);
void ListWords(ConversationState& state);
void ShowVersion(ConversationState& state);
void ShowHelp(ConversationState& state);
void ReviewPages(ConversationState& state);
void ClearScreen(ConversationState& state);

}  // namespace kivo
