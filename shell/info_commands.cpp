#include "shell/info_commands.h"

#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "shell/error_table.h"
#include "shell/screens.h"

namespace kivo {

namespace {

constexpr int kListPageBreakRow = 19;   // an entry that ends on this row or below makes a page break

void WaitForOneKey() {
  Keyboard().WaitKey();
  Keyboard().ReadKey();
}

std::string Rule() { return " " + std::string(78, static_cast<char>(0xCD)); }

void PrintListHeading(const ConversationState& state, bool continuation) {
  TextScreen& screen = Screen();
  screen.SetColour(state.ProgramColour, state.BackColour);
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
  screen.SetForeground(15);
}

void ListPageBreak(const ConversationState& state) {
  Screen().PrintText("Press any key...", Ending::NewLine);
  state.Events->WaitingForKey();
  WaitForOneKey();
  ClearConversation(state.BackColour);
  PrintListHeading(state, true);
}

void PrintListEntries(const ConversationState& state, const VocabularyTable& table) {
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
    if (screen.CursorRow() >= kListPageBreakRow) ListPageBreak(state);
  }
}

}  // namespace

void ShowWordCounts(ConversationState& state) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > 16) ClearConversation(state.BackColour);
  state.KeepEcho = true;
  screen.SetColour(15, state.BackColour);
  screen.PrintEnding(Ending::NewLine);
  screen.PrintText(CentreText("Words          : " + std::to_string(state.WordTable.Count())), Ending::NewLine);
  screen.PrintText(CentreText("Question Words : " + std::to_string(state.QuestionWordTable.Count())),
                   Ending::NewLine);
  screen.PrintEnding(Ending::NewLine);
  screen.SetColour(state.UserColour, state.BackColour);
}

void ListWords(ConversationState& state) {
  state.KeepEcho = true;
  ClearConversation(state.BackColour);
  PrintListHeading(state, false);
  // Question words follow the statement words without a heading; their
  // numbering starts again at 1.
  PrintListEntries(state, state.WordTable);
  PrintListEntries(state, state.QuestionWordTable);
}

namespace {

// Shows an information page until a key is pressed, then the conversation
// again: the page prepared at start-up, or with PagesOnDemand the scratch
// page 3, drawn now.
void ShowInformationPage(ConversationState& state, int preparedPage, void (*draw)(ConversationState&),
                         void (*waitForKey)()) {
  TextScreen& screen = Screen();
  if (state.PagesOnDemand) {
    screen.SetPages(3, 3);
    draw(state);
  } else {
    screen.SetPages(-1, preparedPage);
  }
  state.Events->WaitingForKey();
  waitForKey();
  const int mainPage = MainPage(state);
  screen.SetPages(state.PagesOnDemand ? mainPage : -1, mainPage);
  screen.SetColour(state.UserColour, state.BackColour);
}

// Takes keys until one comes; blocks for it rather than spin.
void ReadUntilAKeyComes() {
  std::string key;
  while (key.empty()) {
    Keyboard().WaitUntilQueued();
    key = Keyboard().ReadKey();
  }
}
}  // namespace

void ShowVersion(ConversationState& state) {
  ShowInformationPage(state, 2, [](ConversationState& s) { DrawVersionPage(s); }, WaitForOneKey);
}

void ShowHelp(ConversationState& state) {
  ShowInformationPage(state, 3, [](ConversationState& s) { DrawHelpPage(s, true); }, ReadUntilAKeyComes);
}

void ReviewPages(ConversationState& state) {
  TextScreen& screen = Screen();
  if (state.PagesOnDemand) {
    screen.SetForeground(15);
    screen.PrintText(CentreText("Not Available!"), Ending::NewLine);
    screen.SetForeground(state.UserColour);
    // Ends early: the echo and the message stay on screen.
    state.KeepEcho = false;
    throw BackToLoopHead{};
  }
  for (int page = 0; page < kPageCount; ++page) {
    screen.SetPages(-1, page);
    state.Events->WaitingForKey();
    WaitForOneKey();
  }
  screen.SetPages(1, 1);
  screen.SetColour(state.UserColour, state.BackColour);
}

void ClearScreen(ConversationState& state) {
  TextScreen& screen = Screen();
  // The text window is normally the conversation window already; when the
  // loop clears a screen whose cursor went past it, it may not be.
  SetConversationWindow();
  screen.ClearTextWindow();
  DrawScreenFrame();
  screen.SetColour(state.UserColour, state.BackColour);
  state.EchoRow = 4;
}

}  // namespace kivo
