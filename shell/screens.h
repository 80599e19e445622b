// The screen design: title box (rows 1-3), conversation window (rows 4-22),
// notice box (rows 23-25); the four pages; the version and help pages.
#pragma once

#include <string>

#include "engine/conversation_state.h"

namespace kivo {

extern const char* const kTitle;        // "Kivotalk - KIVO"
extern const char* const kNoticeLine;   // our one-line notice in the notice box
extern const char* const kPressAnyKey;  // what a page shows while it waits for a key

// The rows of the three boxes.
constexpr int kTitleTop = 1, kTitleBottom = 4;
constexpr int kConversationTop = 4, kConversationBottom = 22;
constexpr int kNoticeTop = 23, kNoticeBottom = 25;
// The pages: the conversation, the version and help pages prepared at
// start-up, and (with PagesOnDemand) the scratch page where they are drawn
// when asked for, the conversation then taking the version page's place.
constexpr int kConversationPage = 1, kVersionPage = 2, kHelpPage = 3, kScratchPage = 3;
// What the notice box shows: a status ("Loading...", our notice line) or an error.
constexpr int kStatusColour = kWhite;
constexpr int kErrorColour = kLightRed;

void SetTitleWindow();          // rows 1-4
void SetConversationWindow();   // rows 4-22
void SetNoticeWindow();         // rows 23-25

std::string CentreText(const std::string& text);
void DrawFramedLine(const std::string& text);
void DrawScreenFrame();
void ClearConversation(int background);
void ShowNoticeMessage(const ScreenStyle& style, const std::string& text, int foreground);
// Prints from here on in UserColour on BackColour, as the conversation does.
void UseUserColours(const ScreenStyle& style);
// Prepares every page at start-up, then leaves the main page shown and
// drawn on, in UserColour on BackColour, with the conversation window set.
void SetUpScreens(const ScreenStyle& style);
void DrawVersionPage(const ScreenStyle& style);
void DrawHelpPage(const ScreenStyle& style, bool onDemand);

// The page that holds the conversation: 1, or 2 with PagesOnDemand.
int MainPage(const ScreenStyle& style);

}  // namespace kivo
