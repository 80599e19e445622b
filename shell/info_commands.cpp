#include "shell/info_commands.h"

#include <string>

#include "console/text_screen.h"
#include "shell/key_waits.h"
#include "shell/screens.h"

namespace kivo {

namespace {

constexpr int kLastRowBeforeClearing = 16;   // "##" clears the window when the cursor is below
constexpr int kListPageBreakRow = 19;        // an entry that ends on this row or below makes a page break

std::string Rule() { return " " + std::string(78, static_cast<char>(0xCD)); }

void PrintListHeading(const ScreenStyle& style, bool continuation) {
  TextScreen& screen = Screen();
  screen.SetColour(style.ProgramColour, style.BackColour);
  if (continuation) {
    screen.PrintText(" #  ");
    screen.PrintText("Word", Ending::NextZone);
    screen.PrintText("S");
    screen.PrintText(" ");
    screen.PrintText("E");
  } else {
    screen.PrintText(" #   ");
    screen.PrintText("Word", Ending::NextZone);
    screen.PrintText("Start");
    screen.PrintText(" ");
    screen.PrintText("End");
  }
  screen.PrintText(" ");
  screen.PrintText("Links", Ending::NewLine);
  screen.PrintText(Rule(), Ending::NewLine);
  screen.SetForeground(kWhite);
}

void ListPageBreak(const ScreenStyle& style, ConversationEvents& events) {
  Screen().PrintText(kPressAnyKey, Ending::NewLine);
  WaitForOneKey(events, KeyWait::PageBreak);
  ClearConversation(style.BackColour);
  PrintListHeading(style, true);
}

void PrintListEntries(const ScreenStyle& style, ConversationEvents& events, const VocabularyTable& table) {
  TextScreen& screen = Screen();
  for (int n = 1; n <= table.Count(); ++n) {
    const WordRow& row = table.Row(n);
    screen.PrintNumber(n);
    screen.PrintText(") ");
    screen.PrintText(row.Word, Ending::NextZone);
    screen.PrintText(row.Start);
    screen.PrintText(" ");
    screen.PrintText(row.End);
    screen.PrintText(" ");
    screen.PrintText(row.Links, Ending::NewLine);
    if (screen.CursorRow() >= kListPageBreakRow) ListPageBreak(style, events);
  }
}

enum class PageKey { AnyKey, KeyPress };

// Shows an information page until a key comes, then the conversation again:
// the page prepared at start-up, or with PagesOnDemand the scratch page,
// drawn now.
void ShowInformationPage(const ScreenStyle& style, ConversationEvents& events, int preparedPage,
                         void (*draw)(const ScreenStyle&), PageKey key) {
  TextScreen& screen = Screen();
  if (style.PagesOnDemand) {
    screen.SetPages(kScratchPage, kScratchPage);
    draw(style);
  } else {
    screen.SetPages(-1, preparedPage);
  }
  if (key == PageKey::AnyKey) {
    WaitForOneKey(events, KeyWait::Page);
  } else {
    WaitForAKeyPress(events, KeyWait::Page);
  }
  const int mainPage = MainPage(style);
  screen.SetPages(style.PagesOnDemand ? mainPage : -1, mainPage);
  UseUserColours(style);
}

}  // namespace

EchoedLine ShowWordCounts(const VocabularyState& vocabulary, const ScreenStyle& style) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > kLastRowBeforeClearing) ClearConversation(style.BackColour);
  screen.SetColour(kWhite, style.BackColour);
  screen.PrintEnding(Ending::NewLine);
  screen.PrintText(CentreText("Words          : " + std::to_string(vocabulary.WordTable.Count())), Ending::NewLine);
  screen.PrintText(CentreText("Question Words : " + std::to_string(vocabulary.QuestionWordTable.Count())),
                   Ending::NewLine);
  screen.PrintEnding(Ending::NewLine);
  UseUserColours(style);
  return EchoedLine::Keep;
}

EchoedLine ListWords(const VocabularyState& vocabulary, const ScreenStyle& style, ConversationEvents& events) {
  ClearConversation(style.BackColour);
  PrintListHeading(style, false);
  // Question words follow the statement words without a heading; their
  // numbering starts again at 1.
  PrintListEntries(style, events, vocabulary.WordTable);
  PrintListEntries(style, events, vocabulary.QuestionWordTable);
  return EchoedLine::Keep;
}

EchoedLine ShowVersion(const ScreenStyle& style, ConversationEvents& events) {
  ShowInformationPage(style, events, kVersionPage, DrawVersionPage, PageKey::AnyKey);
  return EchoedLine::Erase;
}

EchoedLine ShowHelp(const ScreenStyle& style, ConversationEvents& events) {
  ShowInformationPage(
      style, events, kHelpPage, [](const ScreenStyle& s) { DrawHelpPage(s, true); }, PageKey::KeyPress);
  return EchoedLine::Erase;
}

EchoedLine ReviewPages(const ScreenStyle& style, ConversationEvents& events) {
  TextScreen& screen = Screen();
  if (style.PagesOnDemand) {
    screen.SetForeground(kWhite);
    screen.PrintText(CentreText("Not Available!"), Ending::NewLine);
    screen.SetForeground(style.UserColour);
    return EchoedLine::Keep;   // the echo and the message stay on screen
  }
  for (int page = 0; page < kPageCount; ++page) {
    screen.SetPages(-1, page);
    WaitForOneKey(events, KeyWait::Page);
  }
  screen.SetPages(kConversationPage, kConversationPage);
  UseUserColours(style);
  return EchoedLine::Erase;
}

EchoedLine ClearScreen(const ScreenStyle& style) {
  TextScreen& screen = Screen();
  // The text window is normally the conversation window already; when the
  // loop clears a screen whose cursor went past it, it may not be.
  SetConversationWindow();
  screen.ClearTextWindow();
  DrawScreenFrame();
  UseUserColours(style);
  return EchoedLine::Replace;
}

}  // namespace kivo
