// The paste feeder: pasted text becomes keys that reach the program one at a
// time as it waits for them, so that none is lost to the key queue's limit;
// keys typed meanwhile wait behind the paste, and Escape drops the rest.
#include "frontends/paste_feeder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/keyboard.h"

namespace kivo {
namespace {

class PasteFeederTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keys().Reset();
    feeder_.Attach();
  }
  void TearDown() override {
    feeder_.Detach();
    Keys().Reset();
  }

  // Takes keys as the program does (waiting when none is queued) until the
  // queue and the feeder are empty.
  std::vector<std::string> TakeAll() {
    std::vector<std::string> keys;
    while (!Keys().Empty() || feeder_.Pending()) {
      Keys().WaitUntilQueued();
      keys.push_back(Keys().ReadKey());
    }
    return keys;
  }

  PasteFeeder feeder_;
};

TEST_F(PasteFeederTest, LineEndsAreEnterAndCharactersTheirCodePage437Bytes) {
  // CR LF, LF and CR each end one line; Escape, Backspace and a character
  // without a glyph are left out; Tab stays Tab.
  feeder_.Paste(U"a\r\nb\nc\r\x1B\b\u20AC\t\u00E9");
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"a", "\r", "b", "\r", "c", "\r", "\t", "\x82"}));
  feeder_.PasteUtf8("n\xC3\xAF");
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"n", "\x8B"}));
}

TEST_F(PasteFeederTest, APasteFarLongerThanTheQueueArrivesWhole) {
  std::u32string text;
  for (int i = 0; i < 100000; ++i) text += static_cast<char32_t>(U'a' + i % 26);
  feeder_.Paste(text);
  std::vector<std::string> keys = TakeAll();
  ASSERT_EQ(keys.size(), text.size());
  for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(keys[i], std::string(1, static_cast<char>(text[i]))) << i;
}

TEST_F(PasteFeederTest, TypedKeysWaitBehindThePasteAndEscapeDropsItsRest) {
  feeder_.Paste(U"xyz");
  feeder_.Type("\r");
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"x", "y", "z", "\r"}));

  feeder_.Paste(U"abc");   // "a" goes to the queue at once, the rest waits
  feeder_.Type("\x1B");
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"a", "\x1B"}));

  // With no paste pending, typed keys go straight to the queue.
  feeder_.Type("q");
  EXPECT_EQ(Keys().Size(), 1);
}

// Keys that come faster than anyone types are a paste: none is lost while
// the program is busy. Keys typed one at a time keep the queue's rule.
TEST_F(PasteFeederTest, AKeyBurstArrivesWholeButTypingKeepsTheQueueRule) {
  const std::string burst = "where is the cat? in the hat, he sat";
  ASSERT_EQ(burst.size(), 36u);
  for (char c : burst) feeder_.Type(std::string(1, c));
  std::string taken;
  for (const std::string& key : TakeAll()) taken += key;
  EXPECT_EQ(taken, burst);

  std::this_thread::sleep_for(2 * PasteFeeder::kBurstGap);
  for (char c : std::string("abcdefghijklmnopqrst")) {
    feeder_.Type(std::string(1, c));
    std::this_thread::sleep_for(PasteFeeder::kBurstGap + std::chrono::milliseconds(5));
  }
  taken.clear();
  for (const std::string& key : TakeAll()) taken += key;
  EXPECT_EQ(taken, "fghijklmnopqrst");
}

}  // namespace
}  // namespace kivo
