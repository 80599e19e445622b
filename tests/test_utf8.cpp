// UTF-8 decoding, the UTF-8 text check that decides how "#TEXT" reads a
// file, and the mapping of such text to code page 437.
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

TEST(Utf8, MalformedSequencesAreSkippedAndReported) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string text;
    bool valid;
  };
  const Case cases[] = {
      {"one to four bytes", "a\xC3\xA9\xE2\x94\x80\xF0\x9F\x98\x80", U"a\u00E9\u2500\U0001F600", true},
      {"stray continuation byte", "a\x80z", U"az", false},
      {"overlong slash", "\xC0\xAFz", U"z", false},
      {"overlong three-byte form", "\xE0\x80\xAFz", U"z", false},
      {"surrogate", "\xED\xA0\x80z", U"z", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80z", U"z", false},
      {"cut short at the end", "z\xC3", U"z", false},
      {"cut short by a new lead", "\xE2\x94z", U"z", false},
  };
  for (const Case& c : cases) {
    DecodedUtf8 decoded = DecodeUtf8(c.bytes);
    EXPECT_EQ(decoded.text, c.text) << c.what;
    EXPECT_EQ(decoded.valid, c.valid) << c.what;
  }
}

TEST(Utf8, TextFilesAreUtf8OnlyWhenValidWithAMultiByteSequence) {
  EXPECT_EQ(Utf8TextToCp437("caf\xC3\xA9 na\xC3\xAFve\r\n"), "caf\x82 na\x8Bve\r\n");
  // A character without a glyph (the euro sign, CJK letters, an emoji) is
  // left out; a leading byte-order mark is not a character.
  EXPECT_EQ(Utf8TextToCp437("\xEF\xBB\xBF" "5\xE2\x82\xAC \xE2\x94\x80"), "5 \xC4");
  EXPECT_EQ(Utf8TextToCp437("\xE6\x97\xA5\xE6\x9C\xAC is \xF0\x9F\x98\x80 fun."), " is  fun.");
  EXPECT_EQ(Utf8TextToCp437("plain ASCII\r\n"), std::nullopt);
  EXPECT_EQ(Utf8TextToCp437("caf\x82 na\x8Bve"), std::nullopt);             // code page 437 bytes
  EXPECT_EQ(Utf8TextToCp437("caf\xC3\xA9 \xFF na\xC3\xAFve"), std::nullopt);  // one invalid byte
}

TEST(Utf8, TheCheckFollowsSequencesAcrossBlocks) {
  Utf8TextCheck split;
  EXPECT_TRUE(split.Feed("caf\xE2"));
  EXPECT_TRUE(split.Feed("\x94"));
  EXPECT_TRUE(split.Feed("\x80 ok"));
  EXPECT_TRUE(split.IsUtf8Text());

  Utf8TextCheck cutAtTheEnd;
  EXPECT_TRUE(cutAtTheEnd.Feed("caf\xC3\xA9 \xC3"));
  EXPECT_FALSE(cutAtTheEnd.IsUtf8Text());

  Utf8TextCheck brokenInTheSecondBlock;
  EXPECT_TRUE(brokenInTheSecondBlock.Feed("\xC3"));
  EXPECT_FALSE(brokenInTheSecondBlock.Feed("z"));
  EXPECT_FALSE(brokenInTheSecondBlock.IsUtf8Text());
}

}  // namespace
}  // namespace kivo
