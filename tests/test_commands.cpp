// The "#" commands: dispatching, the information and editing commands,
// "#ERROR" and the pages, through `kivo --headless` and in-process where
// colours or exact cells matter.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "console/text_screen.h"
#include "engine/commands.h"
#include "shell/dispatcher.h"
#include "shell/edit_commands.h"
#include "shell/screens.h"
#include "tests/headless_runner.h"
#include "tests/program_session.h"
#include "tests/support.h"

namespace kivo {
namespace {

using e2e::HeadlessRun;
using e2e::ProgramSession;
using e2e::RunHeadless;

const std::string kSide = "\xE2\x95\x91";   // the frame's side as UTF-8

using support::kGreeting;
using support::ScreenFixture;

// Row 24 of the headless dump when the notice box frames `text`.
std::string NoticeRow(const std::string& text) {
  // Centres the text, then pads it with blanks to 78 columns between the two UTF-8 sides, matching
  // an 80-column row of the dump.
  return support::Framed(CentreText(text), kSide);
}

// A line that begins with "#" but names no command must leave the dump exactly as if it had never
// been typed. This covers a bare "#", a blank after "#", a word cut short ("#ERRO") and a word the
// table lacks ("#HELP").
TEST(Dispatcher, AnUnknownCommandLeavesNoTrace) {
  HeadlessRun plain = RunHeadless("xhello\r");
  for (const char* line : {"#COLOR", "#", "# CLS", "#HELP", "#ERRO", "#colr and more"}) {
    HeadlessRun run = RunHeadless("xhello\r" + std::string(line) + "\r");
    EXPECT_EQ(run.Lines, plain.Lines) << line;
  }
}

// The 60-character line is echoed in columns 10 to 69. The row keeps the prompt, blanks in columns
// 9 to 49, then columns 50 to 69: the last 16 dashes and TAIL.
TEST(Dispatcher, OnlyTheFirst49ColumnsOfTheEchoAreErased) {
  std::string longLine = "#COLOR" + std::string(50, '-') + "TAIL";
  HeadlessRun run = RunHeadless("x" + longLine + "\r");
  // The prompt and "? " take 9 columns; the echo row keeps columns 50 on.
  EXPECT_EQ(run.Row(5), " USER: ?" + std::string(41, ' ') + std::string(16, '-') + "TAIL");
}

TEST(WordCounts, BeforeAndAfterLearning) {
  // The sentence ending in "." gives two words and the one ending in "?" gives three question
  // words; before it both counts are 0.
  HeadlessRun run = RunHeadless("x##\rhello there. how are you?\r##\r");
  std::vector<std::string> expected = {
      kGreeting,
      " USER: ? ##",
      "",
      CentreText("Words          : 0"),
      CentreText("Question Words : 0"),
      "",
      " USER: ? hello there. how are you?",
      " KIVO: HOW ARE YOU?",
      " USER: ? ##",
      "",
      CentreText("Words          : 2"),
      CentreText("Question Words : 3"),
      "",
      " USER: ?",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.Row(4 + static_cast<int>(i)), expected[i]) << i;
}

TEST(WordCounts, ClearTheWindowFirstBelowRow16) {
  ProgramSession session;
  for (int i = 0; i < 6; ++i) session.Say("hi");   // the cursor is now on row 17
  ASSERT_EQ(Screen().CursorRow(), 17);
  // With the cursor below row 16, "##" clears the window first. Its blank line lands on row 4 and
  // the first count on row 5, and the cursor ends on row 8. Six "hi" make a single word.
  session.Say("##");
  EXPECT_EQ(ProgramSession::VisibleRow(4), "");
  EXPECT_EQ(ProgramSession::VisibleRow(5), CentreText("Words          : 1"));
  EXPECT_EQ(Screen().CursorRow(), 8);
}

TEST(ListWords, FourteenWordsMakeAPageBreakAfterThirteen) {
  std::string keys = "xone two three four five six seven eight nine ten eleven twelve thirteen fourteen\r#LIST\r";
  // The first run stops on the first page, with thirteen entries, waiting for a key; the extra "k"
  // turns to the page with the fourteenth.
  EXPECT_EQ(RunHeadless(keys).Lines, ScreenFixture("list_fourteen_first.txt"));
  EXPECT_EQ(RunHeadless(keys + "k").Lines, ScreenFixture("list_fourteen_second.txt"));
}

TEST(ListWords, QuestionWordsFollowWithTheirOwnNumbers) {
  ProgramSession session;
  // "hello there." fills the word table and "are you well?" the question-word table. The list
  // shows the words first, then numbers the question words again from 1.
  session.Say("hello there. are you well?");
  session.Say("#list");
  std::vector<std::string> expected = {
      " #   Word     Start End Links",
      " " + std::string(78, '\xCD'),
      " 1) HELLO     1 0 2|",
      " 2) THERE     0 1",
      " 1) ARE       1 0 2|",
      " 2) YOU       0 0 3|",
      " 3) WELL      0 1",
  };
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(ProgramSession::VisibleRow(4 + static_cast<int>(i)), expected[i]) << i;
  // Colours are read from page 1 at column 2, once on the heading row and once on the first entry.
  Page page = Screen().CopyPage(1);
  EXPECT_EQ(page.At(4, 2).Foreground, 14);   // heading in the program's colour
  EXPECT_EQ(page.At(6, 2).Foreground, 15);   // entries in white
}

TEST(ListWords, AWordEndingInColumn14PushesTheFlagsToTheNextZone) {
  ProgramSession session;
  // A nine-letter word ends in column 13, so its flags start at column 15. A ten-letter word fills
  // column 14, so its flags move on to column 29.
  session.Say("abcdefghi abcdefghij");
  session.Say("#LIST");
  EXPECT_EQ(ProgramSession::VisibleRow(6), " 1) ABCDEFGHI 1 0 2|");
  EXPECT_EQ(ProgramSession::VisibleRow(7), " 2) ABCDEFGHIJ" + std::string(14, ' ') + "0 1");
}

TEST(CorrectWord, ReplacesTheTextOfTheWordFound) {
  HeadlessRun run = RunHeadless("xhelo\r#correct\rhelo\rhello\r");
  std::vector<std::string> expected = {
      " USER: ? #correct", "", "Enter Incorrect word : ? helo", "Enter Correct  Word  : ? hello",
      "Done!",             "", " USER: ?",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.Row(7 + static_cast<int>(i)), expected[i]) << i;

  ProgramSession session;
  session.Say("helo there");
  // "helo" is now word 1 of the word table and also question word 3.
  session.Say("are you helo?");
  session.Type("#CORRECT\rhelo\rhello\r");
  session.Turn();
  // Only the word table's entry changes: its links stay, and question word 3 still reads HELO.
  EXPECT_EQ(session.State.Vocabulary.WordTable.Row(1).Word, "HELLO");
  EXPECT_EQ(session.State.Vocabulary.WordTable.Row(1).Links, "2|");   // flags and links stay
  EXPECT_EQ(session.State.Vocabulary.QuestionWordTable.Row(3).Word, "HELO");
  // With no HELO left among the words, the next correction reaches question word 3.
  session.Type("#CORRECT\rhelo\rhullo\r");
  session.Turn();
  EXPECT_EQ(session.State.Vocabulary.QuestionWordTable.Row(3).Word, "HULLO");
}

TEST(CorrectWord, AWordNotFoundEndsEarlyAndStaysOnScreen) {
  // The answer " hello" keeps its leading blank and matches no word, so the command stops at "Word
  // not found!". The unknown "#X" that follows erases only its own echo, so the message stays on
  // screen.
  HeadlessRun run = RunHeadless("xhello\r#CORRECT\r hello\r#X\r");
  std::vector<std::string> expected = {
      " USER: ? #CORRECT", "", "Enter Incorrect word : ?  hello", "Word not found!", "", " USER: ?", "",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.Row(7 + static_cast<int>(i)), expected[i]) << i;
}

TEST(EraseVocabulary, EmptiesBothTables) {
  // #NEW clears the window, so its message stands on row 4, and the counts asked for next are both
  // 0.
  HeadlessRun run = RunHeadless("xhello. you?\r#NEW\r##\r");
  EXPECT_EQ(run.Row(4), CentreText("All Data Has Been Erased"));
  EXPECT_EQ(run.Row(5), " USER: ? ##");
  EXPECT_EQ(run.Row(7), CentreText("Words          : 0"));
  EXPECT_EQ(run.Row(8), CentreText("Question Words : 0"));
}

TEST(ChangeColours, CorrectionRules) {
  const Colours start{14, 7, 1};
  // The cases expect these rules. A typed 0 keeps the old colour. A program or user colour above
  // 15 becomes 15, and a background above 7 becomes 7. Program and user colours under 2 give 14
  // and 7. A foreground equal to the background is moved, the program's to 14 and the user's to
  // 15, so {0,0,7} from {14,7,1} gives {14,15,7}. Values far beyond 32 bits take the same limits.
  struct Case {
    Colours Typed, Old, Expected;
  } cases[] = {
      {{0, 0, 0}, start, start},
      {{20, -3, 3}, start, {15, 7, 3}},
      {{0, 0, 9}, start, {14, 15, 7}},
      {{1, 1, 0}, {12, 5, 2}, {14, 7, 2}},
      {{0, 0, 7}, start, {14, 15, 7}},
      {{7, 0, 7}, start, {14, 15, 7}},
      {{-99, 99, -4}, start, {14, 15, 1}},
      {{3, 3, 3}, start, {14, 15, 3}},
      {{1000000000000, -1000000000000, 0}, start, {15, 7, 1}},
  };
  for (const Case& c : cases) {
    Colours got = CorrectColours(c.Typed, c.Old);
    EXPECT_EQ(got.Program, c.Expected.Program) << c.Typed.Program << " " << c.Typed.User << " " << c.Typed.Back;
    EXPECT_EQ(got.User, c.Expected.User) << c.Typed.Program << " " << c.Typed.User << " " << c.Typed.Back;
    EXPECT_EQ(got.Back, c.Expected.Back) << c.Typed.Program << " " << c.Typed.User << " " << c.Typed.Back;
  }
}

// Says hello, then gives `answers` to the colour command's three questions.
void ChangeColoursAfterHello(ProgramSession& session, const std::string& answers) {
  session.Say("hello");
  // The command line and its three answers are queued together, so the one turn that reads #COLOUR
  // reads every answer too.
  session.Type("#COLOUR\r" + answers);
  session.Turn();
}

// The program's, the user's and the background colour.
std::array<int, 3> ColoursOf(const ConversationState& state) {
  return {state.Style.ProgramColour, state.Style.UserColour, state.Style.BackColour};
}

TEST(ChangeColours, ShowsTheColoursAndKeepsTheScreenWhenTheBackgroundStays) {
  // Enter for all three answers keeps every colour. With the background unchanged the screen is
  // not cleared, so "hello" stays on row 5.
  HeadlessRun run = RunHeadless("xhello\r#COLOUR\r\r\r\r");
  std::vector<std::string> expected = {
      " USER: ? #COLOUR",
      "Current KIVO Colour =  14",
      "Current User Colour =  7",
      "",
      "New KIVO Colour (Enter to leave unchanged) ?",
      "New USER Colour (Enter to leave unchanged) ?",
      "New BACK Colour (Enter to leave unchanged) ?",
      " USER: ?",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.Row(7 + static_cast<int>(i)), expected[i]) << i;
  EXPECT_EQ(run.Row(5), " USER: ? hello");

  ProgramSession session;
  // Typing 1 for both foregrounds gives back 14 and 7, as in the rules above. The background stays
  // 1, so the screen is kept.
  ChangeColoursAfterHello(session, "1\r1\r\r");
  EXPECT_EQ(ColoursOf(session.State), (std::array{14, 7, 1}));
  EXPECT_EQ(ProgramSession::VisibleRow(5), " USER: ? hello");
}

TEST(ChangeColours, ANewBackgroundRedrawsTheWholeScreen) {
  ProgramSession session;
  // Background 7 equals the user's colour 7, so the user colour becomes 15.
  ChangeColoursAfterHello(session, "\r\r7\r");
  EXPECT_EQ(ColoursOf(session.State), (std::array{14, 15, 7}));
  // Every cell of page 1 takes the new background and rows 4 to 22 are emptied; the cursor returns
  // to row 4 in the user colour.
  Page page = Screen().CopyPage(1);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(page.At(row, column).Background, 7) << row << "," << column;
  for (int row = 4; row <= 22; ++row) EXPECT_EQ(ProgramSession::RowText(page, row), "") << row;
  EXPECT_EQ(page.At(2, 1).Foreground, 15);
  EXPECT_EQ(Screen().CursorRow(), 4);
  EXPECT_EQ(Screen().Foreground(), 15);
  // The next prompt is on row 4, in the new user colour.
  session.Say("again");
  EXPECT_EQ(ProgramSession::VisibleRow(4), " USER: ? again");
  EXPECT_EQ(Screen().CopyPage(1).At(4, 2).Foreground, 15);
  // The prepared pages keep the background of start-up.
  EXPECT_EQ(Screen().CopyPage(2).At(12, 1).Background, 1);
}

TEST(ChangeColours, ClearsTheWindowFirstWhenTypedBelowRow15) {
  {
    ProgramSession session;
    session.Say("hi");
    Screen().MoveCursor(15, 1);   // typed on row 15: the cursor then stands on row 16
    // Say adds a fourth Enter: one ends the command line and three answer the questions.
    session.Say("#COLOUR\r\r\r");
    EXPECT_EQ(ProgramSession::VisibleRow(4), "Current KIVO Colour =  14");
  }
  {
    ProgramSession session;
    session.Say("hi");
    // Typed on row 14, the echo stays on row 14 and the colours follow on row 15 with no clearing.
    Screen().MoveCursor(14, 1);
    session.Say("#COLOUR\r\r\r");
    EXPECT_EQ(ProgramSession::VisibleRow(14), " USER: ? #COLOUR");
    EXPECT_EQ(ProgramSession::VisibleRow(15), "Current KIVO Colour =  14");
  }
}

TEST(ErrorCommand, ShowsTheMessageThenRestoresTheScreen) {
  struct Case {
    const char* Line;
    const char* Message;
  } cases[] = {
      {"#ERROR 53", "File not found"},        {"#ERROR 123", "Illegal in direct mode"},
      {"#ERROR", "Unprintable error"},        {"#ERROR53", "RETURN without GOSUB"},
      {"#ERROR 5", "Illegal function call"}, {"#ERROR 76", "Path not found"},
      {"#ERROR 77", "Unprintable error"},     {"#ERROR 15", "Unprintable error"},
      {"#ERROR -5", "Unprintable error"},     {"#ERROR-5", "Illegal function call"},
      {"#ERROR &7", "Out of memory"},         {"#ERROR &8", "Unprintable error"},
      {"#ERROR .5", "Unprintable error"},     {"#ERROR 2.5", "Syntax error"},
      {"#ERROR  7", "Out of memory"},         {"#error 69", "Communication-buffer overflow"},
  };
  // Each message is shown while the program waits for a key: row 24 frames it and window rows 4 to
  // 22 are blank. How the text after the word is read depends on its exact characters, as the
  // pairs "#ERROR 53"/"#ERROR53" and "#ERROR -5"/"#ERROR-5" show.
  for (const Case& c : cases) {
    HeadlessRun shown = RunHeadless("xhello\r" + std::string(c.Line) + "\r");
    EXPECT_EQ(shown.Row(24), NoticeRow(c.Message)) << c.Line;
    for (int row = 4; row <= 22; ++row) EXPECT_EQ(shown.Row(row), "") << c.Line << " row " << row;
  }
  // The key "k" ends the message. The notice line comes back and the window restarts empty, with
  // the prompt on row 4.
  HeadlessRun after = RunHeadless("xhello\r#ERROR 53\rk");
  EXPECT_EQ(after.Row(24), NoticeRow(kNoticeLine));
  EXPECT_EQ(after.Row(4), " USER: ?");
  EXPECT_EQ(after.Row(5), "");
}

TEST(ErrorCommand, AnyTwoCharactersAreReported) {
  ProgramSession session;
  // There are 23 sample characters, so 529 two-character arguments, each followed by the key that
  // ends its message.
  const std::string samples = " -+.&0123456789AZ#?,\"\x01\x7F\xFE";
  for (char a : samples) {
    for (char b : samples) {
      session.Type(std::string("#ERROR") + a + b + "\r" + "k");
      session.Turn();
      ASSERT_EQ(Screen().CursorRow(), 4);
    }
  }
  // No key is left, and a turn that wanted one more would have thrown OutOfKeys, so each turn used
  // exactly its own keys.
  EXPECT_FALSE(session.KeysLeft());
  // The message is light red; the notice line returns in white.
  session.Type("#ERROR 53\r");
  // With no key to end the message, the turn throws while the message is still on screen, so its
  // colours can be read.
  EXPECT_THROW(session.Turn(), e2e::OutOfKeys);
  // Column 1 holds the frame's side, so string index i sits in column i + 2; this is the first
  // letter of the message. Row 23 holds the box's top.
  EXPECT_EQ(Screen().CopyPage(1).At(24, 2 + static_cast<int>(CentreText("File not found").find('F'))).Foreground, 12);
  EXPECT_EQ(Screen().CopyPage(1).At(23, 1).Foreground, 12);
}

TEST(Pages, HelpAndVersionPagesAndTheWayBack) {
  // Each page matches its stored screen, and a key on either page returns to the conversation
  // screen exactly as it was.
  EXPECT_EQ(RunHeadless("x#?\r").Lines, ScreenFixture("help_page.txt"));
  EXPECT_EQ(RunHeadless("xhello\r#VER\r").Lines, ScreenFixture("version_page.txt"));
  HeadlessRun plain = RunHeadless("xhello\r");
  EXPECT_EQ(RunHeadless("xhello\r#?\rk#VER\rk").Lines, plain.Lines);
}

TEST(Pages, ScreensShowsEachPageInTurn) {
  HeadlessRun plain = RunHeadless("xhello\r");
  std::string keys = "xhello\r#SCREENS\r";
  // #SCREENS first shows an empty window with the upper rows unchanged. Each further key shows the
  // next page: the conversation with the echo, the version page, the help page, then the
  // conversation as before.
  HeadlessRun page0 = RunHeadless(keys);
  for (int row = 4; row <= 22; ++row) EXPECT_EQ(page0.Row(row), "") << row;
  EXPECT_EQ(page0.Row(2), plain.Row(2));
  HeadlessRun page1 = RunHeadless(keys + "a");
  EXPECT_EQ(page1.Row(7), " USER: ? #SCREENS");
  EXPECT_EQ(RunHeadless(keys + "ab").Lines, ScreenFixture("version_page.txt"));
  EXPECT_EQ(RunHeadless(keys + "abc").Lines, ScreenFixture("help_page.txt"));
  EXPECT_EQ(RunHeadless(keys + "abcd").Lines, plain.Lines);
}

TEST(Pages, ScreensIsNotAvailableWithPagesOnDemand) {
  HeadlessRun run = RunHeadless("xhello\r#SCREENS\r", {"/A"});
  EXPECT_EQ(run.Row(7), " USER: ? #SCREENS");
  EXPECT_EQ(run.Row(8), CentreText("Not Available!"));
  EXPECT_EQ(run.Row(9), " USER: ?");
}

TEST(Pages, ClsEmptiesTheWindowAndRedrawsTheFrames) {
  ProgramSession session;
  session.Say("hello");
  // A red message goes on the notice line and the window is set back for typing, so #CLS must
  // redraw the notice line in white.
  ShowNoticeMessage(session.State.Style, "Saveing...", 12);
  SetConversationWindow();
  session.Say("#CLS");
  // #CLS waits for no key; its turn uses only the typed line.
  EXPECT_FALSE(session.KeysLeft());
  Page page = Screen().CopyPage(1);
  for (int row = 4; row <= 22; ++row) EXPECT_EQ(ProgramSession::RowText(page, row), "") << row;
  // The column 2 + size - 1 holds the last character of the centred notice text.
  EXPECT_EQ(page.At(24, 2 + static_cast<int>(CentreText(kNoticeLine).size()) - 1).Foreground, 15);
  EXPECT_EQ(Screen().CursorRow(), 4);
  EXPECT_EQ(Screen().Foreground(), session.State.Style.UserColour);
}

// A line names the command whose word it begins with, so no word may begin
// another: the table refuses such a pair when it is made, whichever comes
// first.
TEST(CommandTable, RefusesAWordThatBeginsAnother) {
  // Every body returns the same result; only the words matter to the table.
  auto body = [](ConversationState&, std::string_view) { return EchoedLine::Keep; };
  // A word that begins another is refused in either order, as are a repeated word and a word
  // without "#".
  EXPECT_THROW(CommandTable({{"#CO", body}, {"#COPY", body}}), std::logic_error);
  EXPECT_THROW(CommandTable({{"#COPY", body}, {"#CO", body}}), std::logic_error);
  EXPECT_THROW(CommandTable({{"#LIST", body}, {"#LIST", body}}), std::logic_error);
  EXPECT_THROW(CommandTable({{"LIST", body}}), std::logic_error);
  // Because no word begins another, Find can take the word a line begins with: "#COLOURS 1" finds
  // #COLOUR. "#COL", shorter than both words, finds none.
  const CommandTable table({{"#COPY", body}, {"#COLOUR", body}});
  EXPECT_EQ(table.Find("#COLOURS 1")->Word, "#COLOUR");
  EXPECT_EQ(table.Find("#COL"), nullptr);
  // The program's own table is made without a complaint, and finds each of its words.
  for (const char* word : {"#COLOUR", "#COPY", "#TEXT", "#CORRECT", "##", "#LOAD", "#SAVE", "#ERROR", "#SCREENS",
                           "#QUIT", "#VER", "#NEW", "#CLS", "#?", "#LIST"}) {
    // A blank is added so each word is found at the start of a longer line.
    const Command* command = ConversationCommands().Find(std::string(word) + " ");
    ASSERT_NE(command, nullptr) << word;
    EXPECT_EQ(command->Word, word);
  }
}

}  // namespace
}  // namespace kivo
