#include "shell/edit_commands.h"

#include <string>

#include "console/ascii.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "shell/screens.h"
#include "shell/unsaved_words.h"

namespace kivo {

namespace {

// The dialogues clear the window first when the cursor is below this row.
constexpr int kLastRowBeforeClearing = 15;

void PrintColourLine(const char* label, int colour) {
  Screen().PrintText(label);
  Screen().PrintNumber(colour, Ending::NewLine);
}

}  // namespace

EchoedLine CorrectWord(VocabularyState& vocabulary, const ScreenStyle& style) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > kLastRowBeforeClearing) ClearConversation(style.BackColour);
  screen.PrintEnding(Ending::NewLine);

  // Blanks typed around the word stay part of it.
  std::string wrong = AsciiUpperCase(ReadLine("Enter Incorrect word : "));
  VocabularyTable* table = &vocabulary.WordTable;
  int row = table->Find(wrong);
  if (row == 0) {
    table = &vocabulary.QuestionWordTable;
    row = table->Find(wrong);
  }
  if (row == 0) {
    screen.PrintText("Word not found!", Ending::NewLine);
    screen.PrintEnding(Ending::NewLine);
    return EchoedLine::Keep;   // the message stays
  }

  std::string right = AsciiUpperCase(ReadLine("Enter Correct  Word  : "));
  // Only the text changes: flags and links keep the word's place in every
  // learned sentence pattern.
  table->Rename(row, right);
  screen.PrintText("Done!", Ending::NewLine);
  screen.PrintEnding(Ending::NewLine);
  return EchoedLine::Keep;
}

EchoedLine EraseVocabulary(VocabularyState& vocabulary, const ScreenStyle& style, std::vector<std::string>& notices) {
  TextScreen& screen = Screen();
  // What was never saved goes to a recovery file first, without a word;
  // when it cannot, nothing is erased and the error says why.
  KeepUnsavedWordsOrStop(vocabulary, notices);
  ClearConversation(style.BackColour);
  screen.SetForeground(kWhite);
  screen.PrintText(CentreText("All Data Has Been Erased"), Ending::NewLine);
  vocabulary.WordTable.Clear();
  vocabulary.QuestionWordTable.Clear();
  vocabulary.Kept.Remember(vocabulary.WordTable, vocabulary.QuestionWordTable);
  UseUserColours(style);
  return EchoedLine::Keep;
}

Colours CorrectColours(Colours typed, Colours old) {
  Colours c = typed;
  // Blue is never a text colour.
  if (c.Program == kBlue) c.Program = kDefaultProgramColour;
  if (c.User == kBlue) c.User = kDefaultUserColour;
  if (c.Program < 0) c.Program = 0;
  if (c.Program > kWhite) c.Program = kWhite;
  if (c.User < 0) c.User = 0;
  if (c.Back > kGrey) c.Back = kGrey;   // a background is one of the first eight
  if (c.Back < 0) c.Back = 0;
  if (c.User > kWhite) c.User = kWhite;
  // 0 (an empty entry, or a negative one by now) means "no change".
  if (c.Program == 0) c.Program = old.Program;
  if (c.User == 0) c.User = old.User;
  if (c.Back == 0) c.Back = old.Back;
  // Text must stay readable on the background.
  if (c.User == c.Back) c.User = kWhite;
  if (c.Program == c.Back) c.Program = kYellow;
  return c;
}

EchoedLine ChangeColours(ScreenStyle& style) {
  TextScreen& screen = Screen();
  if (screen.CursorRow() > kLastRowBeforeClearing) ClearConversation(style.BackColour);
  Colours old{style.ProgramColour, style.UserColour, style.BackColour};

  PrintColourLine("Current KIVO Colour = ", style.ProgramColour);
  PrintColourLine("Current User Colour = ", style.UserColour);
  screen.PrintEnding(Ending::NewLine);

  Colours typed{};
  typed.Program = ReadNumber("New KIVO Colour (Enter to leave unchanged) ");
  typed.User = ReadNumber("New USER Colour (Enter to leave unchanged) ");
  typed.Back = ReadNumber("New BACK Colour (Enter to leave unchanged) ");
  Colours now = CorrectColours(typed, old);
  style.ProgramColour = static_cast<int>(now.Program);
  style.UserColour = static_cast<int>(now.User);
  style.BackColour = static_cast<int>(now.Back);

  if (style.BackColour == old.Back) return EchoedLine::Keep;   // new colours apply from the next prompt on
  // A new background repaints the whole main page; the conversation so far goes.
  screen.SetBackground(style.BackColour);
  screen.ClearWholeScreen();
  DrawScreenFrame();
  UseUserColours(style);
  return EchoedLine::Replace;
}

}  // namespace kivo
