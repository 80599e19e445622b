// "##", "#LIST", "#VER", "#?", "#SCREENS", "#CLS".
#pragma once

#include "engine/conversation_state.h"
#include "shell/dispatcher.h"

namespace kivo {

EchoedLine ShowWordCounts(const VocabularyState& vocabulary, const ScreenStyle& style);
// Statement words first, then question words numbered again from 1; an entry ending on row 19 or
// lower waits for a key and continues on a cleared window.
EchoedLine ListWords(const VocabularyState& vocabulary, const ScreenStyle& style, ConversationEvents& events);
EchoedLine ShowVersion(const ScreenStyle& style, ConversationEvents& events);
EchoedLine ShowHelp(const ScreenStyle& style, ConversationEvents& events);
// With PagesOnDemand only prints "Not Available!" and keeps the echo; otherwise shows every page
// in turn, one key each.
EchoedLine ReviewPages(const ScreenStyle& style, ConversationEvents& events);
EchoedLine ClearScreen(const ScreenStyle& style);

}  // namespace kivo
