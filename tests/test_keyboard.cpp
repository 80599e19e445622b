#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/text_screen.h"
#include "support.h"

namespace kivo {
namespace {

// ---------------------------------------------------------------------------
// The key queue

TEST(KeyQueue, SixteenthKeyDropsTheOldest) {
  KeyQueue queue;
  for (char c = 'a'; c <= 'p'; ++c) queue.Push(std::string(1, c));
  EXPECT_EQ(queue.Size(), 15);
  std::string taken;
  for (std::string key = queue.ReadKey(); !key.empty(); key = queue.ReadKey()) taken += key;
  EXPECT_EQ(taken, "bcdefghijklmnop");
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.ReadKey(), "") << "an empty queue answers at once";
}

TEST(KeyQueue, ExtendedKeysKeepBothBytes) {
  KeyQueue queue;
  queue.Push(keys::Extended(keys::kWindowClose));
  queue.Push("\xFF");
  EXPECT_EQ(queue.ReadKey(), std::string("\xFF" "k"));
  EXPECT_EQ(queue.ReadKey(), "\xFF");
}

TEST(KeyQueue, WaitKeyEndsOnlyOnAKeyThatArrivedAfterTheLastReadKey) {
  KeyQueue queue;
  int starved = 0;
  queue.SetStarveHandler([&] {
    ++starved;
    queue.Push("late");
  });

  queue.Push("a");
  queue.WaitKey();
  EXPECT_EQ(starved, 0) << "a key had arrived";
  EXPECT_EQ(queue.ReadKey(), "a") << "WaitKey leaves the key queued";

  queue.Push("b");
  queue.Push("c");
  EXPECT_EQ(queue.ReadKey(), "b");
  queue.WaitKey();
  EXPECT_EQ(starved, 1) << "'c' came before the last ReadKey and must not end the wait";
  EXPECT_EQ(queue.ReadKey(), "c");
  EXPECT_EQ(queue.ReadKey(), "late");

  queue.Push("d");
  queue.WaitKey();
  queue.WaitKey();
  EXPECT_EQ(starved, 2) << "WaitKey clears the flag";
  queue.Reset();
  EXPECT_TRUE(queue.Empty());
  queue.WaitUntilQueued();
  EXPECT_EQ(starved, 3);
  EXPECT_EQ(queue.Size(), 1);
}

TEST(KeyQueue, APushFromAnotherThreadWakesTheWaiters) {
  KeyQueue queue;
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue.Push("x");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue.Push(keys::Extended(keys::kWindowClose));
  });
  queue.WaitKey();
  EXPECT_EQ(queue.ReadKey(), "x");
  queue.WaitUntilQueued();
  EXPECT_EQ(queue.ReadKey(), keys::Extended(keys::kWindowClose));
  typist.join();
}

// With a wait function installed a wait never blocks: on a single thread it
// calls the function, which lets keys arrive, until the wait is satisfied.
// Without the hook this test would hang, since nothing else pushes a key.
TEST(KeyQueue, AWaitFunctionTakesThePlaceOfBlocking) {
  KeyQueue queue;
  int starved = 0, waits = 0;
  queue.SetStarveHandler([&] { ++starved; });   // supplies nothing
  queue.SetWaitFunction([&] {
    ++waits;
    if (waits % 3 == 0) queue.Push("k" + std::to_string(waits));
  });

  queue.WaitKey();
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(starved, 3) << "the starve handler still gets its chance before each wait";
  EXPECT_EQ(queue.ReadKey(), "k3");

  queue.WaitUntilQueued();
  EXPECT_EQ(waits, 6);
  queue.WaitUntilQueued();
  EXPECT_EQ(waits, 6) << "a queued key ends the wait at once";
  EXPECT_EQ(queue.ReadKey(), "k6");

  queue.SetWaitFunction(nullptr);
  queue.SetStarveHandler([&] { queue.Push("fed"); });
  queue.WaitKey();
  EXPECT_EQ(queue.ReadKey(), "fed") << "without a wait function the starve handler feeds as before";
}

TEST(KeyQueue, AnInterruptEndsTheWaitUnderWayAndEveryLaterOne) {
  KeyQueue queue;
  std::thread frontEnd([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue.Interrupt();
  });
  EXPECT_THROW(queue.WaitKey(), KeyboardInterrupt) << "a blocked wait is woken";
  frontEnd.join();
  EXPECT_THROW(queue.WaitUntilQueued(), KeyboardInterrupt);
  EXPECT_THROW(queue.ThrowIfInterrupted(), KeyboardInterrupt);

  // A key already there is still taken, and a starve handler is not asked
  // for more once the queue is interrupted.
  int starved = 0;
  queue.SetStarveHandler([&] { ++starved; });
  queue.Push("k");
  EXPECT_NO_THROW(queue.WaitKey());
  EXPECT_EQ(queue.ReadKey(), "k");
  EXPECT_THROW(queue.WaitKey(), KeyboardInterrupt);
  EXPECT_EQ(starved, 0);

  queue.Reset();
  EXPECT_NO_THROW(queue.ThrowIfInterrupted()) << "Reset ends the interruption";
}

// ---------------------------------------------------------------------------
// The line editor, driven through the program's screen and keyboard

const std::string kUp = keys::Extended(keys::kUp), kDown = keys::Extended(keys::kDown),
                  kLeft = keys::Extended(keys::kLeft), kRight = keys::Extended(keys::kRight),
                  kHome = keys::Extended(keys::kHome), kEnd = keys::Extended(keys::kEnd),
                  kDelete = keys::Extended(keys::kDelete);

// Keys: every byte of a text is one key.
std::vector<std::string> Typed(const std::string& text) {
  std::vector<std::string> keys;
  for (const char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::string& key) {
  a.push_back(key);
  return a;
}

std::string RowText(int row) { return support::RowText(Screen().CopyVisiblePage(), row); }

using support::RowOf;

// The conversation window of rows 4 to 22, and keys handed over one at a
// time whenever the editor waits, as the headless front-end does.
class LineInput : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen().OpenScreen();
    Screen().SetTextWindow(4, 22);
    Screen().SetBeepHandler([this] { ++beeps; });
    Keys().Reset();
    Keys().SetStarveHandler([this] {
      if (script.empty()) throw std::runtime_error("the editor wants more keys than the test gave");
      Keys().Push(script.front());
      script.pop_front();
    });
  }
  void TearDown() override {
    Keys().SetStarveHandler(nullptr);
    Screen().SetBeepHandler(nullptr);
  }

  std::string Edit(const std::vector<std::string>& keys, const std::string& prompt = " USER: ") {
    script.assign(keys.begin(), keys.end());
    std::string line = ReadLine(prompt);
    EXPECT_TRUE(script.empty()) << "keys left after Enter";
    return line;
  }

  // The prompt, "? " and the line laid out from (row, 1) on, 80 per row.
  void ExpectEcho(int row, const std::string& shown) {
    for (std::size_t at = 0; at < shown.size(); at += kScreenColumns, ++row) {
      EXPECT_EQ(RowText(row), RowOf(shown.substr(at, kScreenColumns))) << "row " << row;
    }
  }

  void ExpectNoMark() {
    const Page page = Screen().CopyVisiblePage();
    for (const Cell& cell : page.Cells) ASSERT_FALSE(cell.Marked);
  }

  std::deque<std::string> script;
  int beeps = 0;
};

struct EditCase {
  const char* Name;
  std::vector<std::string> Keys;
  std::string Line;
};

TEST_F(LineInput, EditingKeys) {
  const std::string f1 = keys::Extended(keys::kF1), close = keys::Extended(keys::kWindowClose),
                    insert = keys::Extended(keys::kInsert), pageUp = keys::Extended(keys::kPageUp);
  const EditCase cases[] = {
      {"empty", {"\r"}, ""},
      {"insert before", Typed("abc") + kLeft + kLeft + "X" + "\r", "aXbc"},
      {"escape", Typed("hello") + "\x1B" + Typed("ok\r"), "ok"},
      {"backspace at start", Typed("\bab") + kHome + "\b" + "\r", "ab"},
      {"backspace inside", Typed("abc") + kLeft + "\b" + "\r", "ac"},
      {"delete inside", Typed("abc") + kHome + kDelete + "\r", "bc"},
      {"tab to a multiple of 8", Typed("ab\tc") + kHome + "\t" + "\r", "        ab      c"},
      {"home, right, end", Typed("bd") + kHome + "a" + kRight + "c" + kEnd + "e" + "\r", "abcde"},
      {"right at end, left at start", Typed("a") + kRight + kHome + kLeft + "b" + "\r", "ba"},
      {"line feed ends", Typed("xy\n"), "xy"},
      {"ignored keys", Typed("a") + f1 + close + insert + pageUp + "\x01" + std::string(1, '\0') + "\x1F" +
                           std::string("\x01" "H") + Typed("b\r"),
       "ab"},
      {"up and down by 80 only when possible", Typed("ab") + kUp + kDown + Typed("c\r"), "abc"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Edit(c.Keys), c.Line);
  }
  EXPECT_EQ(beeps, 0);
}

TEST_F(LineInput, EchoPromptAndNewLine) {
  Screen().MoveCursor(10, 1);
  EXPECT_EQ(Edit(Typed("abc") + kLeft + kLeft + "X" + "\r"), "aXbc");
  EXPECT_EQ(RowText(10), RowOf(" USER: ? aXbc"));
  EXPECT_EQ(Screen().CursorRow(), 11);
  EXPECT_EQ(Screen().CursorColumn(), 1);
  ExpectNoMark();

  Screen().MoveCursor(12, 1);
  EXPECT_EQ(Edit(Typed("hello") + "\x1B" + "\r"), "");
  EXPECT_EQ(RowText(12), RowOf(" USER: ?")) << "blanks where the text was";
}

TEST_F(LineInput, InsertionMarkShowsWhileWaiting) {
  Screen().SetColour(14, 1);
  Screen().MoveCursor(10, 1);
  std::vector<bool> markedAtPos;
  script.clear();
  Keys().SetStarveHandler([&] {
    const Page page = Screen().CopyVisiblePage();
    markedAtPos.push_back(page.At(10, 11).Marked && page.At(10, 11).MarkColour == 14);
    int marks = 0;
    for (const Cell& cell : page.Cells) marks += cell.Marked;
    EXPECT_EQ(marks, 1);
    Keys().Push(markedAtPos.size() == 1 ? "ab" : markedAtPos.size() == 2 ? "a" : kLeft);
    if (markedAtPos.size() == 4) Keys().Push("\r");
  });
  // " USER: ? " fills columns 1-9: after "a", pos 1 is column 11.
  ReadLine(" USER: ");
  EXPECT_EQ(markedAtPos, (std::vector<bool>{false, false, true, false}));
  ExpectNoMark();
}

TEST_F(LineInput, DeleteAtTheEndBeeps) {
  EXPECT_EQ(Edit(Typed("ab") + kDelete + kDelete + "\r"), "ab");
  EXPECT_EQ(beeps, 2);
}

TEST_F(LineInput, ALineOfFourRowsEditedAcrossRowBoundaries) {
  // The echo starts in column 10; positions 71 and 72 straddle rows 6 and 7.
  std::string line;
  for (int i = 0; i < 250; ++i) line += static_cast<char>('a' + i % 26);
  Screen().MoveCursor(6, 1);
  std::vector<std::string> keys = Typed(line);
  // From the end (250): Up thrice to 10, Down to 90, then edits there.
  keys = keys + kUp + kUp + kUp + "X" + kDown + "Y" + kLeft + kLeft + "\b" + kUp + kDelete + "\r";
  std::string expected = line;
  expected.insert(10, "X");             // pos 11
  expected.insert(91, "Y");             // pos 92, then left twice to 90
  expected.erase(89, 1);                // backspace: pos 89
  expected.erase(9, 1);                 // up to 9, delete
  EXPECT_EQ(Edit(keys), expected);
  ExpectEcho(6, " USER: ? " + expected);   // row 9 ends in the blanks left by deleting
  EXPECT_EQ(Screen().CursorRow(), 10);
  ExpectNoMark();
}

TEST_F(LineInput, EchoThatScrollsKeepsTrackOfTheLineStart) {
  std::string typed(150, '.');
  for (std::size_t i = 0; i < typed.size(); i += 10) typed[i] = static_cast<char>('0' + i / 10 % 10);
  Screen().MoveCursor(21, 1);
  Screen().PrintText("above");
  Screen().MoveCursor(22, 1);
  // 9 + 150 characters: the window scrolls once while typing. Home and "Z"
  // fill column 80 of the last row exactly; "W" pushes the tail one row
  // below the window, which scrolls as printing does.
  auto line = Edit(Typed(typed) + kHome + "Z" + kRight + kRight + "W" + kUp + kDown + kEnd + "\r");
  EXPECT_EQ(line, "Z" + typed.substr(0, 2) + "W" + typed.substr(2));
  EXPECT_EQ(RowText(18), RowOf("above"));
  ExpectEcho(19, " USER: ? " + line);
  EXPECT_EQ(RowText(22), RowOf(""));
  EXPECT_EQ(Screen().CursorRow(), 22);
  EXPECT_EQ(Screen().CursorColumn(), 1);
}

TEST_F(LineInput, APromptEndingInColumn80StartsTheLineOnANewRow) {
  Screen().MoveCursor(22, 1);
  const std::string prompt(78, 'p');
  EXPECT_EQ(Edit(Typed("hi\r"), prompt), "hi");
  EXPECT_EQ(RowText(20), prompt + "? ");
  EXPECT_EQ(RowText(21), RowOf("hi"));
  EXPECT_EQ(RowText(22), RowOf(""));
}

TEST_F(LineInput, AParkedCursorMovesOnBeforeThePrompt) {
  Screen().MoveCursor(22, 1);
  Screen().PrintText(std::string(80, 'o'));
  ASSERT_TRUE(Screen().CursorParked());
  EXPECT_EQ(Edit(Typed("x\r")), "x");
  EXPECT_EQ(RowText(20), std::string(80, 'o'));
  EXPECT_EQ(RowText(21), RowOf(" USER: ? x"));
}

TEST_F(LineInput, ALineFarLongerThanTheWindow) {
  // 3000 characters in a window of 19 rows (1520 cells): the start scrolls
  // far above the window; Home brings it back to the top row.
  std::string typed;
  for (int i = 0; i < 3000; ++i) typed += static_cast<char>('A' + i % 26);
  Screen().MoveCursor(22, 1);
  std::vector<std::string> keys = Typed(typed) + kHome;
  script.assign(keys.begin(), keys.end());
  Keys().SetStarveHandler([this, &typed] {
    if (script.empty()) {
      // Home done: the line's start is on the top row, after the blanks that
      // replaced the scrolled-off prompt.
      EXPECT_EQ(RowText(4), std::string(9, ' ') + typed.substr(0, 71));
      EXPECT_EQ(RowText(22), typed.substr(71 + 17 * 80, 80));
      script = {"<", kEnd, "\r"};
    }
    Keys().Push(script.front());
    script.pop_front();
  });
  const std::string line = ReadLine(" USER: ");
  EXPECT_EQ(line, "<" + typed);
  // The end of the line sits on the window's second-last row, then the new line.
  const std::string shown = "         " + line;   // 9 blanks in place of the prompt
  const std::size_t lastRowStart = (shown.size() - 1) / 80 * 80;
  EXPECT_EQ(RowText(21), RowOf(shown.substr(lastRowStart)));
  EXPECT_EQ(RowText(20), shown.substr(lastRowStart - 80, 80));
  EXPECT_EQ(RowText(4), shown.substr(lastRowStart - 17 * 80, 80));
  EXPECT_EQ(RowText(22), RowOf(""));
  ExpectNoMark();
}

TEST_F(LineInput, EveryByteMayBeTyped) {
  std::vector<std::string> keys;
  for (int b = 0; b < 256; ++b) {
    if (b != 10 && b != 13) keys.emplace_back(1, static_cast<char>(b));
  }
  std::string expected;
  for (int b = 32; b < 256; ++b) expected += static_cast<char>(b);
  // Tab adds blanks, Escape then empties the line; 32-255 go in as typed.
  EXPECT_EQ(Edit(keys + "\r"), expected);
  EXPECT_EQ(beeps, 0);
}

// Long random editing sessions in small windows. While the editor waits,
// the insertion mark must be the only one, inside the window, and every
// cell of the window around it must show the line as a plain string model
// of the same keys has it.
std::string ModelEdit(std::string& line, std::size_t& pos, const std::string& key) {
  const std::size_t length = line.size();
  if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) {
    line.insert(pos++, key);
  } else if (key == "\t") {
    const std::size_t blanks = 8 - pos % 8;
    line.insert(pos, blanks, ' ');
    pos += blanks;
  } else if (key == "\b") {
    if (pos > 0) line.erase(--pos, 1);
  } else if (key == kDelete) {
    if (pos < length) line.erase(pos, 1);
  } else if (key == "\x1B") {
    line.clear();
    pos = 0;
  } else if (key == kLeft) {
    if (pos > 0) --pos;
  } else if (key == kRight) {
    if (pos < length) ++pos;
  } else if (key == kHome) {
    pos = 0;
  } else if (key == kEnd) {
    pos = length;
  } else if (key == kUp) {
    if (pos >= 80) pos -= 80;
  } else if (key == kDown) {
    if (pos + 80 <= length) pos += 80;
  }
  return line;
}

void ExpectEchoAroundMark(const std::string& line, std::size_t pos, int top, int bottom) {
  const Page page = Screen().CopyVisiblePage();
  int markAt = -1;
  for (int i = 0; i < kScreenRows * kScreenColumns; ++i) {
    if (!page.Cells[static_cast<std::size_t>(i)].Marked) continue;
    ASSERT_EQ(markAt, -1) << "two insertion marks";
    markAt = i;
  }
  ASSERT_NE(markAt, -1) << "no insertion mark";
  ASSERT_GE(markAt / kScreenColumns + 1, top);
  ASSERT_LE(markAt / kScreenColumns + 1, bottom);
  const int first = (top - 1) * kScreenColumns, last = bottom * kScreenColumns;
  for (int cell = first; cell < last; ++cell) {
    const long long p = static_cast<long long>(pos) + (cell - markAt);
    if (p < 0 || p >= static_cast<long long>(line.size())) continue;
    ASSERT_EQ(page.Cells[static_cast<std::size_t>(cell)].Glyph, static_cast<std::uint8_t>(line[static_cast<std::size_t>(p)]))
        << "position " << p << " of a line of " << line.size() << ", insertion point " << pos;
  }
}

TEST_F(LineInput, RandomEditingKeepsTheEchoInStepWithTheLine) {
  const std::vector<std::string> choices = {"a", "b", "c", "d", "e", "f", "g", "h", "\xFF", "\t", "\b", kDelete,
                                            kLeft, kRight, kHome, kEnd, kUp, kDown, keys::Extended(keys::kF1)};
  const std::pair<int, int> windows[] = {{4, 8}, {12, 12}, {1, 25}};
  for (const auto& [top, bottom] : windows) {
    SCOPED_TRACE(testing::Message() << "window " << top << "-" << bottom);
    Screen().SetTextWindow(top, bottom);
    Screen().MoveCursor(bottom, 1);
    std::uint32_t random = 12345;
    auto next = [&random](std::uint32_t n) {
      random = random * 1103515245u + 12345u;
      return (random >> 16) % n;
    };
    std::string line;
    std::size_t pos = 0;
    int keysLeft = 4000;
    Keys().SetStarveHandler([&] {
      ExpectEchoAroundMark(line, pos, top, bottom);
      std::string key;
      if (keysLeft-- <= 0) {
        key = "\r";
      } else if (next(400) == 0) {
        key = "\x1B";
      } else {
        // Mostly letters, so that lines grow to several windows long.
        key = next(3) != 0 ? std::string(1, static_cast<char>('a' + next(26))) : choices[next(static_cast<std::uint32_t>(choices.size()))];
      }
      ModelEdit(line, pos, key);
      Keys().Push(key);
    });
    EXPECT_EQ(ReadLine(" USER: "), line);
    ExpectNoMark();
  }
}

// ---------------------------------------------------------------------------
// Numbers

TEST(LineToNumber, Conversions) {
  const std::pair<std::string, long long> cases[] = {
      {"", 0},           {"abc", 0},      {"12ab", 12},     {"-5", -5},     {"+5", 5},       {"2.5", 2},
      {"3.5", 4},        {"-2.5", -2},    {"0.5", 0},       {"1.5", 2},     {"&HFF", 255},   {"&hff", 255},
      {"&O17", 15},      {"&B101", 5},    {"&B102", 2},     {"&", 0},       {"&X12", 0},     {"7,8", 7},
      {"  \t42", 42},    {"1E2", 100},    {"1d2", 100},     {"2.5E1", 25},  {"12e", 12},     {".", 0},
      {"HELLO", 0},      {"\"3,4\"", 0},  {"\"a,b\",9", 0}, {"-", 0},       {"4 5", 4},      {",5", 0},
      {"99999999999999999999", 9223372036854775807LL},      {"1E400", 9223372036854775807LL},
      {"&HFFFFFFFFFFFFFFFFFFFF", 9223372036854775807LL},
  };
  for (const auto& [line, number] : cases) EXPECT_EQ(LineToNumber(line), number) << '"' << line << '"';
}

TEST_F(LineInput, ReadNumberReadsALineAndConvertsIt) {
  Screen().MoveCursor(10, 1);
  script.assign({"&", "H", "1", "0", "\r"});
  EXPECT_EQ(ReadNumber(" COLOUR"), 16);
  EXPECT_EQ(RowText(10), RowOf(" COLOUR? &H10"));
  EXPECT_EQ(Screen().CursorRow(), 11);
}

}  // namespace
}  // namespace kivo
