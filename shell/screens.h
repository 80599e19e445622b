// The screen design: title box (rows 1-3), conversation window (rows 4-22),
// notice box (rows 23-25); the four pages; the version and help pages.
#pragma once

#include <string>

#include "engine/conversation.h"

namespace kivo {

extern const char* const kTitle;        // "Kivotalk - KIVO"
extern const char* const kNoticeLine;   // our one-line notice in the notice box

void SetTitleWindow();          // rows 1-4
void SetConversationWindow();   // rows 4-22
void SetNoticeWindow();         // rows 23-25

std::string CentreText(const std::string& text);
void DrawFramedLine(const std::string& text);
void DrawScreenFrame();
void ClearConversation(int background);
void ShowNoticeMessage(const ConversationState& state, const std::string& text, int foreground);
// Prepares every page at start-up, then leaves the main page shown and
// drawn on, in UserColour on BackColour, with the conversation window set.
void SetUpScreens(ConversationState& state);
void DrawVersionPage(const ConversationState& state);
void DrawHelpPage(const ConversationState& state, bool onDemand);

// The page that holds the conversation: 1, or 2 with PagesOnDemand.
int MainPage(const ConversationState& state);

}  // namespace kivo
