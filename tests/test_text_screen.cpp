/*
 * Exercises TextScreen through its public calls: where the cursor goes after glyphs, control
 * bytes, zones and line ends, scrolling kept inside a text window, argument checking, pages drawn
 * and shown apart, the insertion mark, the deferred PrintGlyphAt and change notices seen from
 * other threads. Most tests use the ConversationWindow fixture, which opens a fresh screen and
 * narrows the text window to rows 4 to 22. Its Work copies whichever page is being drawn on, so
 * expectations look at the page just changed even when another one is shown. Rows run from 1 to 25
 * and columns from 1 to 80 throughout.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support.h"

namespace kivo {
namespace {

using support::RowOf;
using support::RowText;

// A row and column counted from 1. The defaulted == and the stream operator let gtest compare and
// print positions.
struct Cursor {
  int Row;
  int Column;
  bool operator==(const Cursor&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cursor& c) { return out << c.Row << "," << c.Column; }

Cursor CursorOf(const TextScreen& screen) { return {screen.CursorRow(), screen.CursorColumn()}; }

// The conversation window of the program: rows 4 to 22.
class ConversationWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.OpenScreen();
    screen.SetTextWindow(4, 22);
  }
  Page Work() const { return screen.CopyPage(screen.WorkPage()); }
  TextScreen screen;
};

// A full row on the window's last row parks the cursor at column 80 instead of scrolling. The
// scroll waits for the next glyph: "above" then moves from 21 to 20, and "y" lands at 22,1 with
// the cursor at 22,2.
TEST_F(ConversationWindow, EightyGlyphsOnTheLastRowParkTheCursorUntilTheNextGlyph) {
  screen.MoveCursor(21, 1);
  screen.PrintText("above");
  screen.MoveCursor(22, 1);
  const std::string full(80, 'x');
  screen.PrintText(full);

  EXPECT_TRUE(screen.CursorParked());
  EXPECT_EQ(CursorOf(screen), (Cursor{22, 80}));
  EXPECT_EQ(RowText(Work(), 21), RowOf("above")) << "nothing may scroll while parked";
  EXPECT_EQ(RowText(Work(), 22), full);

  screen.PrintText("y");
  EXPECT_FALSE(screen.CursorParked());
  EXPECT_EQ(RowText(Work(), 20), RowOf("above"));
  EXPECT_EQ(RowText(Work(), 21), full);
  EXPECT_EQ(RowText(Work(), 22), RowOf("y"));
  EXPECT_EQ(CursorOf(screen), (Cursor{22, 2}));
}

// Neither an empty print nor a Stay ending counts as a glyph, so the park survives both.
// MoveCursor clears it without scrolling the full row away.
TEST_F(ConversationWindow, EmptyStayPrintKeepsTheCursorParkedAndMoveCursorEndsIt) {
  screen.MoveCursor(22, 1);
  screen.PrintText(std::string(80, 'x'));
  screen.PrintText("");
  screen.PrintEnding(Ending::Stay);
  EXPECT_TRUE(screen.CursorParked());
  screen.MoveCursor(10, 5);
  EXPECT_FALSE(screen.CursorParked());
  EXPECT_EQ(CursorOf(screen), (Cursor{10, 5}));
  EXPECT_EQ(RowText(Work(), 22), std::string(80, 'x'));
}

// From column 75 six characters fit (75 to 80), so "gh" goes to row 11 and the cursor ends at
// column 3. Away from the last row the 80th character moves the cursor down at once, so the
// NewLine goes on from 14 to 15 and leaves row 14 blank.
TEST_F(ConversationWindow, WrapAfterColumnEightyAndTheEmptyRowBeforeANewLine) {
  screen.MoveCursor(10, 75);
  screen.PrintText("abcdefgh");
  EXPECT_EQ(RowText(Work(), 10).substr(74), "abcdef");
  EXPECT_EQ(RowText(Work(), 11), RowOf("gh"));
  EXPECT_EQ(CursorOf(screen), (Cursor{11, 3}));

  // 80 characters from column 1 already wrap; the new line moves once more.
  screen.MoveCursor(13, 1);
  screen.PrintText(std::string(80, 'z'), Ending::NewLine);
  EXPECT_EQ(CursorOf(screen), (Cursor{15, 1}));
  EXPECT_EQ(RowText(Work(), 14), RowOf(""));
}

// On the last row a NewLine scrolls at once instead of parking: "abc" moves up to 21, row 22 is
// blank and the cursor sits at 22,1.
TEST_F(ConversationWindow, NewLineOnTheLastRowScrollsAtOnce) {
  screen.MoveCursor(4, 1);
  screen.PrintText("top");
  screen.MoveCursor(22, 1);
  screen.PrintText("abc", Ending::NewLine);
  EXPECT_EQ(CursorOf(screen), (Cursor{22, 1}));
  EXPECT_FALSE(screen.CursorParked());
  EXPECT_EQ(RowText(Work(), 21), RowOf("abc"));
  EXPECT_EQ(RowText(Work(), 22), RowOf(""));
  EXPECT_EQ(RowText(Work(), 4), RowOf("")) << "the top row scrolled out";
  EXPECT_EQ(RowText(Work(), 3), RowOf("")) << "rows outside the window never move";
}

// Rows 3 and 23 are written while the window is the whole screen. Two line feeds from row 22 then
// scroll twice, so rows 21 and 22 are new rows in the current background 1. Row 20, the old row
// 22, keeps background 0.
TEST_F(ConversationWindow, ScrollingMovesOnlyTheWindowAndBlanksInTheBackground) {
  screen.SetTextWindow();
  screen.MoveCursor(3, 1);
  screen.PrintText("title");
  screen.MoveCursor(23, 1);
  screen.PrintText("notice");
  screen.SetTextWindow(4, 22);
  screen.SetColour(14, 1);
  screen.MoveCursor(22, 1);
  screen.PrintText("\n\n");
  const Page page = Work();
  EXPECT_EQ(RowText(page, 3), RowOf("title"));
  EXPECT_EQ(RowText(page, 23), RowOf("notice"));
  EXPECT_EQ(page.At(22, 40).Background, 1);
  EXPECT_EQ(page.At(21, 1).Background, 1);
  EXPECT_EQ(page.At(20, 1).Background, 0);
}

// A thousand line feeds scroll far more often than the window has rows. Rows 4 to 21 end blank,
// and the cursor stays on row 22, where "x" leaves it at column 2.
TEST_F(ConversationWindow, LineFeedsFarBelowTheWindowClearItWithoutLeavingIt) {
  screen.MoveCursor(4, 1);
  screen.PrintText("gone");
  screen.MoveCursor(20, 1);
  screen.PrintText(std::string(1000, '\n') + "x");
  EXPECT_EQ(CursorOf(screen), (Cursor{22, 2}));
  for (int row = 4; row <= 21; ++row) EXPECT_EQ(RowText(Work(), row), RowOf("")) << row;
}

// One case: the start column on row 10, the bytes printed, the expected start of row 10 and the
// cursor afterwards.
struct ControlCase {
  int Column;
  std::string Text;
  std::string DrawnFromColumn1;   // row 10 afterwards
  Cursor After;   // the cursor afterwards
};

TEST_F(ConversationWindow, ControlBytes) {
  // Tab stops lie every 8 columns (1, 9, 17 and so on), and each case starts with dashes in
  // columns 1 to 8 of row 10, so whatever a control byte overwrites or skips shows against them.
  const ControlCase cases[] = {
      {3, "\tX", "--      X", {10, 10}},             // blanks in 3-8, continues at 9
      {9, "\t", "--------        ", {10, 17}},         // from a tab stop to the next one
      {78, "\t", RowOf("--------"), {11, 1}},   // the last stop wraps to column 1
      {1, "\bA", "A-------", {10, 2}},               // nothing left of column 1
      {5, "ab\bc", "----ac", {10, 7}},               // back one column, nothing erased
      {5, "ab\rc", "c---ab", {10, 2}},
      {5, "ab\nc", "----ab", {11, 2}},
      {5, "a\ab", "----ab", {10, 7}},                // the bell draws nothing
  };
  int beeps = 0;
  screen.SetBeepHandler([&] { ++beeps; });
  for (const ControlCase& c : cases) {
    screen.ClearTextWindow();
    screen.MoveCursor(10, 1);
    screen.PrintText(std::string(8, '-'));
    screen.MoveCursor(10, c.Column);
    screen.PrintText(c.Text);
    EXPECT_EQ(RowText(Work(), 10).substr(0, c.DrawnFromColumn1.size()), c.DrawnFromColumn1) << c.Text;
    EXPECT_EQ(CursorOf(screen), c.After) << c.Text;
  }
  // Only the bell case rings, so the handler counts one beep over all eight cases.
  EXPECT_EQ(beeps, 1);
}

TEST_F(ConversationWindow, EveryByteIsAGlyphExceptTheFiveControls) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  screen.MoveCursor(4, 1);
  screen.PrintText(all);
  // 7 draws nothing; 8 steps back onto byte 6, which the tab's blanks cover.
  const Page page = Work();
  for (int b = 0; b <= 5; ++b) EXPECT_EQ(page.At(4, b + 1).Glyph, b);
  EXPECT_EQ(RowText(page, 4).substr(6), RowOf("").substr(6));
  // After "\r" (13) the rest goes on from column 1 of row 5: bytes 14-255.
  EXPECT_EQ(page.At(5, 1).Glyph, 14);
  EXPECT_EQ(page.At(5, 80).Glyph, 93);
  EXPECT_EQ(page.At(8, 2).Glyph, 255);
}

// A start column and the cursor expected after a NextZone ending.
struct ZoneCase {
  int Column;
  Cursor After;
};

// Zones are 14 columns wide. NextZone always moves forward, even from a zone start (1 goes to 15),
// and from column 57 on it goes to column 1 of the next row.
TEST_F(ConversationWindow, NextZoneStartsAtColumns1_15_29_43_57AndThenANewLine) {
  const ZoneCase cases[] = {{1, {10, 15}},  {2, {10, 15}},  {14, {10, 15}}, {15, {10, 29}}, {28, {10, 29}},
                            {42, {10, 43}}, {43, {10, 57}}, {56, {10, 57}}, {57, {11, 1}},  {80, {11, 1}}};
  for (const ZoneCase& c : cases) {
    screen.MoveCursor(10, c.Column);
    screen.PrintEnding(Ending::NextZone);
    EXPECT_EQ(CursorOf(screen), c.After) << "from column " << c.Column;
  }
  // The print column counts the characters printed since the last line break.
  screen.MoveCursor(10, 1);
  // After the line feed the 15 characters "c" to "q" put the print column at 16, so the jump goes
  // to 29. One more character gives 30, so the next jump goes to 43.
  screen.PrintText("ab\ncdefghijklmnopq", Ending::NextZone);
  EXPECT_EQ(CursorOf(screen), (Cursor{11, 29}));
  screen.PrintText("x", Ending::NextZone);
  EXPECT_EQ(CursorOf(screen), (Cursor{11, 43}));
}

// Non-negative numbers get a blank where a minus sign would go, and the most negative long long
// must print all its digits.
TEST_F(ConversationWindow, NumbersHaveASignPlace) {
  const std::pair<long long, std::string> cases[] = {
      {0, " 0"}, {42, " 42"}, {-7, "-7"}, {-9223372036854775807LL - 1, "-9223372036854775808"}};
  for (const auto& [number, text] : cases) {
    screen.ClearTextWindow();
    screen.PrintNumber(number, Ending::Stay);
    EXPECT_EQ(RowText(Work(), 4), RowOf(text));
  }
}

// ClearTextWindow blanks only rows 4 to 22, in the current background 4, and moves the cursor to
// the window's top row, column 1. Rows outside keep their z's and background 0.
TEST_F(ConversationWindow, ClearsRespectTheTextWindow) {
  screen.SetTextWindow();
  for (int row = 1; row <= 25; ++row) {
    screen.MoveCursor(row, 1);
    screen.PrintText(std::string(80, 'z'));
  }
  screen.SetTextWindow(4, 22);
  screen.SetColour(7, 4);
  screen.MoveCursor(10, 10);
  screen.ClearTextWindow();
  Page page = Work();
  for (int row = 1; row <= 25; ++row) {
    const bool inside = row >= 4 && row <= 22;
    EXPECT_EQ(RowText(page, row), std::string(80, inside ? ' ' : 'z')) << row;
    EXPECT_EQ(page.At(row, 80).Background, inside ? 4 : 0) << row;
  }
  EXPECT_EQ(CursorOf(screen), (Cursor{4, 1}));

  screen.MoveCursor(20, 1);
  screen.ClearWholeScreen();
  page = Work();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(page, row), RowOf("")) << row;
  EXPECT_EQ(CursorOf(screen), (Cursor{4, 1})) << "the window's top row, not row 1";

  screen.SetTextWindow(0, 0);
  screen.PrintText("q");
  screen.ClearTextWindow();
  EXPECT_EQ(RowText(Work(), 1), RowOf(""));
}

// Positions outside the window or off columns 1 to 80 leave the cursor at 10,7. Windows whose top
// comes after the bottom, that reach past row 25 or that have a negative top leave the window at 4
// to 22.
TEST_F(ConversationWindow, OutOfRangeArgumentsAreIgnored) {
  screen.MoveCursor(10, 7);
  const Cursor placements[] = {{23, 5}, {3, 5}, {0, 1}, {10, 0}, {10, 81}, {-1, -1}};
  for (const Cursor& p : placements) {
    screen.MoveCursor(p.Row, p.Column);
    EXPECT_EQ(CursorOf(screen), (Cursor{10, 7})) << p;
  }
  const std::pair<int, int> windows[] = {{10, 5}, {1, 26}, {-2, 10}, {26, 26}};
  for (const auto& [top, bottom] : windows) {
    screen.SetTextWindow(top, bottom);
    EXPECT_EQ(screen.WindowTop(), 4) << top << "-" << bottom;
    EXPECT_EQ(screen.WindowBottom(), 22) << top << "-" << bottom;
  }
  EXPECT_EQ(CursorOf(screen), (Cursor{10, 7}));

  // A top of 0 is taken as row 1, and an accepted window moves the cursor to its first row, column
  // 1.
  screen.SetTextWindow(0, 12);
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 12);
  EXPECT_EQ(CursorOf(screen), (Cursor{1, 1}));

  // Colour values wrap modulo 256: -1 becomes 255, 257 becomes 1, 300 becomes 44 and -256 becomes
  // 0.
  screen.SetColour(-1, 257);
  EXPECT_EQ(screen.Foreground(), 255);
  EXPECT_EQ(screen.Background(), 1);
  screen.SetForeground(300);
  screen.SetBackground(-256);
  EXPECT_EQ(screen.Foreground(), 44);
  EXPECT_EQ(screen.Background(), 0);

  // After pages 2 and 3 are set, the two calls with a value out of range change neither page.
  // Copying page 9 gives a blank page.
  screen.SetPages(2, 3);
  screen.SetPages(4, -5);
  screen.SetPages(-1, 7);
  EXPECT_EQ(screen.WorkPage(), 2);
  EXPECT_EQ(screen.VisiblePage(), 3);
  EXPECT_EQ(RowText(screen.CopyPage(9), 1), RowOf(""));
}

// -1 for one page leaves it as it is, and showing another page counts as a change while drawing
// stays on page 0.
TEST_F(ConversationWindow, PagesDrawnAndShownApart) {
  screen.PrintText("on page 0");
  const std::uint64_t before = screen.ChangeCount();
  screen.SetPages(-1, 2);
  EXPECT_EQ(screen.WorkPage(), 0);
  EXPECT_EQ(screen.VisiblePage(), 2);
  EXPECT_GT(screen.ChangeCount(), before) << "showing another page changes the window";

  const std::uint64_t shown = screen.ChangeCount();
  screen.PrintText(" and more");
  EXPECT_EQ(screen.ChangeCount(), shown) << "drawing on a hidden page changes nothing shown";
  EXPECT_EQ(RowText(screen.CopyVisiblePage(), 4), RowOf(""));
  EXPECT_EQ(RowText(screen.CopyPage(0), 4), RowOf("on page 0 and more"));

  // "on page 0 and more" is 18 characters, so the shared cursor puts "two" at columns 19 to 21 of
  // page 2.
  screen.SetPages(2, -1);
  screen.PrintText("two");
  EXPECT_GT(screen.ChangeCount(), shown);
  EXPECT_EQ(RowText(screen.CopyVisiblePage(), 4).substr(18, 3), "two") << "the cursor is shared by all pages";

  // Both values at -1 put drawing and showing back on page 0.
  screen.SetPages(-1, -1);
  EXPECT_EQ(screen.WorkPage(), 0);
  EXPECT_EQ(screen.VisiblePage(), 0);
}

// The mark takes the current foreground 14 as its colour, keeps the glyph beneath it and advances
// the cursor one column. Printing into that cell removes the mark.
TEST_F(ConversationWindow, InsertionMarkIsRemovedByPrintingOverIt) {
  screen.SetColour(14, 1);
  screen.MoveCursor(10, 5);
  screen.PrintText("a");
  screen.MoveCursor(10, 5);
  screen.DrawInsertionMark();
  EXPECT_EQ(CursorOf(screen), (Cursor{10, 6}));
  Cell cell = Work().At(10, 5);
  EXPECT_TRUE(cell.Marked);
  EXPECT_EQ(cell.MarkColour, 14);
  EXPECT_EQ(cell.Glyph, 'a') << "the mark leaves the character";

  screen.MoveCursor(10, 5);
  screen.PrintText("a");
  EXPECT_FALSE(Work().At(10, 5).Marked);
}

// A glyph printed without the lock is drawn only when the screen is next
// looked at or changed: whatever comes between, the screen must end as
// PrintAt would have left it. One screen prints with PrintAt, the other
// with PrintGlyphAt; every other step is done on both.
TEST(TextScreenGlyphAt, LeavesWhatPrintAtLeaves) {
  // Both screens run the same steps and differ only in how the single glyphs are printed, so any
  // difference in cells, cursor or notice count comes from PrintGlyphAt.
  TextScreen printed, stepped;
  int printedNotices = 0, steppedNotices = 0;
  printed.SetChangeListener([&] { ++printedNotices; });
  stepped.SetChangeListener([&] { ++steppedNotices; });
  // Applies a step to each screen and checks straight after that their cursors agree.
  auto both = [&](const std::function<void(TextScreen&)>& step) {
    step(printed);
    step(stepped);
    EXPECT_EQ(CursorOf(stepped), CursorOf(printed));
  };
  // Prints one character on each screen: through PrintAt with a one-character string on one, and
  // through PrintGlyphAt on the other.
  auto glyph = [&](int row, int column, char c) {
    printed.PrintAt(row, column, std::string(1, c));
    stepped.PrintGlyphAt(row, column, static_cast<std::uint8_t>(c));
    EXPECT_EQ(CursorOf(stepped), CursorOf(printed)) << "after " << c << " at " << row << "," << column;
  };
  both([](TextScreen& s) { s.OpenScreen(); s.SetTextWindow(23, 25); s.SetColour(15, 1); });
  glyph(24, 45, '|');
  glyph(24, 45, '/');
  both([](TextScreen& s) { s.SetColour(14, 4); });
  glyph(24, 45, '-');                                      // the colours of its own moment
  both([](TextScreen& s) { s.SetColour(7, 0); s.PrintText("after"); });   // from where it left the cursor
  // From here on column 30, so that the cell above keeps what it got.
  glyph(24, 30, '\\');
  both([](TextScreen& s) { s.PrintEnding(Ending::NextZone); });        // its print column
  glyph(24, 30, '|');
  glyph(23, 1, 'z');                                       // elsewhere while one waits
  glyph(25, 80, 'b');                                      // the last column parks the cursor
  glyph(10, 5, 'c');                                       // outside the window: at the cursor
  glyph(24, 30, '\a');                                     // a control: a beep, no glyph
  both([](TextScreen& s) { s.SetPages(1, 0); });
  glyph(24, 30, '/');                                      // on a page not shown
  both([](TextScreen& s) { s.SetPages(0, 0); s.SetTextWindow(1, 25); });
  glyph(24, 30, '-');
  both([](TextScreen& s) { s.MoveCursor(3, 3); s.PrintText("x"); });
  glyph(24, 30, '|');                                      // left waiting to the end

  // Every cell of every page must match. ASSERT_EQ stops at the first difference rather than
  // reporting thousands.
  for (int page = 0; page < kPageCount; ++page) {
    const Page want = printed.CopyPage(page);
    const Page got = stepped.CopyPage(page);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(got.At(row, column), want.At(row, column)) << "page " << page << " at " << row << "," << column;
      }
    }
  }
  EXPECT_EQ(CursorOf(stepped), CursorOf(printed));
  EXPECT_EQ(steppedNotices, printedNotices) << "the front-end hears of every step";
}

// Copying the visible page from another thread must already show the pending glyph, unmarked and
// in the colours 14 on 1 set before it, with the cursor one column past it.
TEST(TextScreenGlyphAt, AnotherThreadSeesTheGlyphAtOnce) {
  TextScreen screen;
  screen.OpenScreen();
  screen.SetColour(14, 1);
  screen.PrintGlyphAt(24, 45, '/');
  Page seen;
  std::thread viewer([&] { seen = screen.CopyVisiblePage(); });
  viewer.join();
  EXPECT_EQ(seen.At(24, 45), (Cell{'/', 14, 1, false, 0}));
  EXPECT_EQ(CursorOf(screen), (Cursor{24, 46}));
}

// The watcher blocks in WaitForChange from the starting count, and the 20 ms sleep gives it time
// to start waiting. The 300-byte print must wake it with the first cell drawn, and it must count
// as one change and one listener call.
TEST(TextScreenThreads, AnotherThreadSeesEachPrintAsOneChange) {
  TextScreen screen;
  screen.OpenScreen();
  std::atomic<int> notices{0};
  screen.SetChangeListener([&] { ++notices; });
  const std::uint64_t start = screen.ChangeCount();

  std::atomic<bool> woke{false};
  std::thread watcher([&] {
    const std::uint64_t now = screen.WaitForChange(start, 10000);
    const Page copy = screen.CopyVisiblePage();
    woke = now != start && copy.At(1, 1).Glyph == 'h';
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  screen.PrintText(std::string(300, 'h'));
  watcher.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(notices.load(), 1) << "one notice per print, not per byte";
  EXPECT_EQ(screen.ChangeCount(), start + 1);
  // With no further change, WaitForChange returns the count it was given once its timeout ends.
  EXPECT_EQ(screen.WaitForChange(start + 1, 1), start + 1) << "times out without a change";
}

}  // namespace
}  // namespace kivo
