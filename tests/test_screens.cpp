// The screen design: centring, frames, the four pages and their colours.
#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"
#include "shell/screens.h"
#include "tests/program_session.h"
#include "tests/support.h"

namespace kivo {
namespace {

using e2e::ProgramSession;

// An expected top frame row of 80 bytes: a corner byte, 78 repeats of one fill byte and another
// corner; kDoubleBottom has the same shape with the lower corners.
const std::string kDoubleTop = "\xC9" + std::string(78, '\xCD') + "\xBB";
const std::string kDoubleBottom = "\xC8" + std::string(78, '\xCD') + "\xBC";

using support::Framed;

// The cases fit one rule: the blanks are (78 - length) / 2, with a half going to the even
// neighbour, and lengths of 78 or more get none. For example, 16 gives 31, 11 gives 33.5 and so
// 34, 9 gives 34.5 and so 34, 15 gives 31.5 and so 32, and 37 gives 20.5 and so 20.
TEST(CentreText, LeadingBlanksAreHalfTheRestRoundedToEven) {
  struct Case {
    std::size_t Length;
    std::size_t Blanks;
  } cases[] = {{16, 31}, {37, 20}, {11, 34}, {10, 34}, {9, 34}, {0, 39}, {78, 0}, {79, 0}, {120, 0}, {15, 32}};
  for (const Case& c : cases) {
    std::string text(c.Length, 'x');
    EXPECT_EQ(CentreText(text), std::string(c.Blanks, ' ') + text) << "length " << c.Length;
  }
}

// The frame is drawn from row 23 in the colours in force, and the middle row's cells past the text
// are not blanked, so "OLD" at columns 70 to 72 survives. "Loading..." has 10 characters, so it
// gets 34 blanks and starts at column 36, where foreground 12 is checked.
TEST(DrawFramedLine, DrawsThreeRowsAndParksAtTheEndOfTheWindow) {
  TextScreen& screen = Screen();
  screen.OpenScreen();
  SetNoticeWindow();
  screen.SetColour(12, 1);
  screen.MoveCursor(24, 70);
  screen.PrintText("OLD");   // beyond the text: must survive the frame
  screen.MoveCursor(23, 1);
  DrawFramedLine("Loading...");

  Page page = screen.CopyPage(0);
  EXPECT_EQ(ProgramSession::RowText(page, 23), kDoubleTop);
  std::string middle = Framed(std::string(34, ' ') + "Loading...");
  middle.replace(69, 3, "OLD");
  EXPECT_EQ(ProgramSession::RowText(page, 24), middle);
  EXPECT_EQ(ProgramSession::RowText(page, 25), kDoubleBottom);
  EXPECT_EQ(page.At(24, 36).Foreground, 12);
  EXPECT_EQ(page.At(25, 80).Background, 1);
  // Nothing scrolled; the cursor waits at the end of the last row.
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 80);
}

// Every page has the frame, the centred title and the centred notice line at rows 1, 2, 24 and 25,
// with foreground 15 on background 1 at the corner. Column 79 beside the title and notice has
// background 1 only on page 0 and 0 elsewhere, and setting up ends with page 1 drawn on and shown.
TEST(SetUpScreens, FramesEveryPageAndLeavesBlackCellsBesideTheTextsOnPagesOneToThree) {
  ProgramSession session;
  for (int p = 0; p < kPageCount; ++p) {
    Page page = Screen().CopyPage(p);
    SCOPED_TRACE("page " + std::to_string(p));
    EXPECT_EQ(ProgramSession::RowText(page, 1), kDoubleTop);
    EXPECT_EQ(ProgramSession::RowText(page, 2), Framed(CentreText(kTitle)));
    EXPECT_EQ(ProgramSession::RowText(page, 24), Framed(CentreText(kNoticeLine)));
    EXPECT_EQ(ProgramSession::RowText(page, 25), kDoubleBottom);
    EXPECT_EQ(page.At(1, 1).Foreground, 15);
    EXPECT_EQ(page.At(1, 1).Background, 1);
    int expectedBeside = p == 0 ? 1 : 0;
    EXPECT_EQ(page.At(2, 79).Background, expectedBeside);
    EXPECT_EQ(page.At(24, 79).Background, expectedBeside);
    EXPECT_EQ(page.At(12, 40).Background, 1);
  }
  EXPECT_EQ(Screen().WorkPage(), 1);
  EXPECT_EQ(Screen().VisiblePage(), 1);
}

// On the version page the frame sits at rows 4 and 5. "Press any key..." has 16 characters, hence
// 31 blanks, and its colour is checked at column 32.
TEST(SetUpScreens, VersionPageRowsAndColours) {
  ProgramSession session;
  Page page = Screen().CopyPage(2);
  EXPECT_EQ(ProgramSession::RowText(page, 4), kDoubleTop);
  EXPECT_EQ(ProgramSession::RowText(page, 5), Framed(CentreText(kTitle)));
  EXPECT_EQ(ProgramSession::RowText(page, 7), "");
  EXPECT_EQ(ProgramSession::RowText(page, 9), Framed(CentreText("Version 2.4")));
  EXPECT_EQ(ProgramSession::RowText(page, 20), std::string(31, ' ') + "Press any key...");
  struct ColouredCell {
    int Row, Column, Colour;
  } colours[] = {{5, 1, 15}, {9, 1, 14}, {9, 36, 14}, {20, 32, 12}};
  for (const ColouredCell& r : colours) EXPECT_EQ(page.At(r.Row, r.Column).Foreground, r.Colour) << "row " << r.Row;
  // Our notices: green in row 13, grey in 15 and 16, magenta in 18.
  struct Notice {
    int Row, Colour;
  } notices[] = {{13, 10}, {15, 7}, {16, 7}, {18, 13}};
  // Each notice row must equal what CentreText makes of its own text without the leading blanks,
  // and its first character, at column first + 1, carries the notice colour.
  for (const Notice& n : notices) {
    std::string text = ProgramSession::RowText(page, n.Row);
    ASSERT_FALSE(text.empty()) << "row " << n.Row;
    std::size_t first = text.find_first_not_of(' ');
    EXPECT_EQ(text, CentreText(text.substr(first))) << "centred, row " << n.Row;
    EXPECT_EQ(page.At(n.Row, static_cast<int>(first) + 1).Foreground, n.Colour) << "row " << n.Row;
  }
  for (int row : {11, 12, 14, 17, 19, 21, 22}) EXPECT_EQ(ProgramSession::RowText(page, row), "") << row;
}

// The twelve entries fill rows 4 to 15 after 20 blanks, so column 21 holds their first character
// in colour 11. #QUIT follows at row 18 and the key prompt at row 21.
TEST(SetUpScreens, HelpPageShowsTheEntriesAfterTheHeadingScrolledOut) {
  ProgramSession session;
  Page page = Screen().CopyPage(3);
  const char* entries[] = {"#?..........This Screen!", "##..........List Number of Words",
                           "#LIST.......List Words", "#VER........Version Number",
                           "#CLS........Clear the Screen", "#LOAD.......Load a File",
                           "#SAVE.......Save a File", "#CORRECT....Correct a word",
                           "#TEXT.......Import an ASCII Text File", "#COPY.......Save the last response",
                           "#COLOUR.....Change colours", "#NEW........Start Again"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(ProgramSession::RowText(page, 4 + i), std::string(20, ' ') + entries[i]);
    EXPECT_EQ(page.At(4 + i, 21).Foreground, 11);
  }
  EXPECT_EQ(ProgramSession::RowText(page, 18), std::string(20, ' ') + "#QUIT.......QUIT!");
  EXPECT_EQ(page.At(18, 21).Foreground, 12);
  EXPECT_EQ(ProgramSession::RowText(page, 21), std::string(31, ' ') + "Press any key...");
  EXPECT_EQ(page.At(21, 32).Foreground, 14);
  for (int row : {16, 17, 19, 20, 22}) EXPECT_EQ(ProgramSession::RowText(page, row), "") << row;
}

// With "/A" only the frames are prepared: page 2 is drawn on and shown, and page 1's rows 4 to 22
// stay empty.
TEST(SetUpScreens, PagesOnDemandPreparesOnlyTheFrames) {
  ProgramSession session("/A");
  EXPECT_EQ(Screen().WorkPage(), 2);
  EXPECT_EQ(Screen().VisiblePage(), 2);
  Page page1 = Screen().CopyPage(1);
  for (int row = 4; row <= 22; ++row) EXPECT_EQ(ProgramSession::RowText(page1, row), "") << row;
  // The version page shown at start-up was drawn on the scratch page 3.
  EXPECT_EQ(ProgramSession::RowText(Screen().CopyPage(3), 9), Framed(CentreText("Version 2.4")));
}

// Each message replaces the notice text in row 24 of page 1, and ClearConversation puts
// kNoticeLine back.
TEST(NoticeBox, TheNoticeLineCoversEveryMessageShownThere) {
  ProgramSession session;
  for (const char* message : {"Communication-buffer overflow", "File not found : BRAIN.KV", "Saveing...",
                              "Path/File access error"}) {
    ShowNoticeMessage(session.State.Style, message, 12);
    EXPECT_EQ(ProgramSession::RowText(Screen().CopyPage(1), 24), Framed(CentreText(message)));
    ClearConversation(session.State.Style.BackColour);
    EXPECT_EQ(ProgramSession::RowText(Screen().CopyPage(1), 24), Framed(CentreText(kNoticeLine))) << message;
  }
  // A message is drawn on a cleared notice box: a shorter one leaves nothing of a longer one.
  ShowNoticeMessage(session.State.Style, "Communication-buffer overflow", 12);
  // The 10-character message follows a 29-character one and must leave no trace of it, with column
  // 79 keeping background 1.
  ShowNoticeMessage(session.State.Style, "Loading...", 15);
  EXPECT_EQ(ProgramSession::RowText(Screen().CopyPage(1), 24), Framed(CentreText("Loading...")));
  EXPECT_EQ(Screen().CopyPage(1).At(24, 79).Background, 1);
}

// ClearConversation(3) gives rows 4 to 22 and row 23's first cell background 3, while row 2 keeps
// 1.
TEST(ClearConversation, EmptiesRowsFourToTwentyTwoAndLeavesTheCursorAtRowFour) {
  ProgramSession session;
  session.Say("hello there");
  ClearConversation(3);
  Page page = Screen().CopyPage(1);
  for (int row = 4; row <= 22; ++row) {
    EXPECT_EQ(ProgramSession::RowText(page, row), "");
    EXPECT_EQ(page.At(row, 1).Background, 3);
  }
  EXPECT_EQ(page.At(23, 1).Background, 3);
  EXPECT_EQ(page.At(2, 1).Background, 1);   // the title box is not touched
  EXPECT_EQ(Screen().CursorRow(), 4);
  EXPECT_EQ(Screen().CursorColumn(), 1);
  EXPECT_EQ(Screen().Foreground(), 15);
}

}  // namespace
}  // namespace kivo
