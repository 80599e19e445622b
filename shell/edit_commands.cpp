#include "shell/edit_commands.h"

#include <string>

#include "console/ascii.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "shell/error_table.h"
#include "shell/screens.h"
#include "storage/recovery_file.h"

namespace kivo {

namespace {

void PrintColourLine(const char* label, int colour) {
  Screen().PrintText(label);
  Screen().PrintNumber(colour, Ending::NewLine);
}

}  // namespace

void CorrectWord(ConversationState& state) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > 15) ClearConversation(state.BackColour);
  state.KeepEcho = true;
  screen.PrintEnding(Ending::NewLine);

  // Blanks typed around the word stay part of it.
  std::string wrong = AsciiUpperCase(ReadLine("Enter Incorrect word : "));
  VocabularyTable* table = &state.WordTable;
  int row = table->Find(wrong);
  if (row == 0) {
    table = &state.QuestionWordTable;
    row = table->Find(wrong);
  }
  if (row == 0) {
    screen.PrintText("Word not found!", Ending::NewLine);
    screen.PrintEnding(Ending::NewLine);
    // Ends early: the message stays, the dispatcher does not tidy.
    state.KeepEcho = false;
    throw BackToLoopHead{};
  }

  std::string right = AsciiUpperCase(ReadLine("Enter Correct  Word  : "));
  // Only the text changes: flags and links keep the word's place in every
  // learned sentence pattern.
  table->Rename(row, right);
  screen.PrintText("Done!", Ending::NewLine);
  screen.PrintEnding(Ending::NewLine);
}

void EraseVocabulary(ConversationState& state) {
  TextScreen& screen = Screen();
  // What was never saved goes to a recovery file first, without a word;
  // when it cannot, nothing is erased and the error says why.
  KeepUnsavedWordsOrStop(state);
  state.KeepEcho = true;
  ClearConversation(state.BackColour);
  screen.SetForeground(15);
  screen.PrintText(CentreText("All Data Has Been Erased"), Ending::NewLine);
  state.WordTable.Clear();
  state.QuestionWordTable.Clear();
  state.Kept.Remember(state.WordTable, state.QuestionWordTable);
  screen.SetColour(state.UserColour, state.BackColour);
}

Colours CorrectColours(Colours typed, Colours old) {
  Colours c = typed;
  // Blue is never a text colour.
  if (c.Program == 1) c.Program = 14;
  if (c.User == 1) c.User = 7;
  if (c.Program < 0) c.Program = 0;
  if (c.Program > 15) c.Program = 15;
  if (c.User < 0) c.User = 0;
  if (c.Back > 7) c.Back = 7;
  if (c.Back < 0) c.Back = 0;
  if (c.User > 15) c.User = 15;
  // 0 (an empty entry, or a negative one by now) means "no change".
  if (c.Program == 0) c.Program = old.Program;
  if (c.User == 0) c.User = old.User;
  if (c.Back == 0) c.Back = old.Back;
  // Text must stay readable on the background.
  if (c.User == c.Back) c.User = 15;
  if (c.Program == c.Back) c.Program = 14;
  return c;
}

void ChangeColours(ConversationState& state) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > 15) ClearConversation(state.BackColour);
  state.KeepEcho = true;
  Colours old{state.ProgramColour, state.UserColour, state.BackColour};

  PrintColourLine("Current KIVO Colour = ", state.ProgramColour);
  PrintColourLine("Current User Colour = ", state.UserColour);
  screen.PrintEnding(Ending::NewLine);

  Colours typed{};
  typed.Program = ReadNumber("New KIVO Colour (Enter to leave unchanged) ");
  typed.User = ReadNumber("New USER Colour (Enter to leave unchanged) ");
  typed.Back = ReadNumber("New BACK Colour (Enter to leave unchanged) ");
  Colours now = CorrectColours(typed, old);
  state.ProgramColour = static_cast<int>(now.Program);
  state.UserColour = static_cast<int>(now.User);
  state.BackColour = static_cast<int>(now.Back);

  if (state.BackColour == old.Back) return;   // new colours apply from the next prompt on
  // A new background repaints the whole main page; the conversation so far goes.
  screen.SetBackground(state.BackColour);
  screen.ClearWholeScreen();
  DrawScreenFrame();
  screen.SetColour(state.UserColour, state.BackColour);
  state.EchoRow = 4;
  state.KeepEcho = false;
}

}  // namespace kivo
