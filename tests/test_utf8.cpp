// UTF-8 decoding, the in-place check and decoding that decide how "#TEXT"
// reads a file, and the mapping of such text to code page 437.
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivo {
namespace {

TEST(Utf8, MalformedSequencesAreSkippedAndReported) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::u32string Text;
    bool Valid;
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
    DecodedUtf8 decoded = DecodeUtf8(c.Bytes);
    EXPECT_EQ(decoded.Text, c.Text) << c.What;
    EXPECT_EQ(decoded.Valid, c.Valid) << c.What;
  }
}

// The text as code page 437 when it is UTF-8 text; a text that is not is
// left exactly as it was.
std::optional<std::string> Utf8TextToCp437(std::string bytes) {
  const std::string before = bytes;
  std::optional<std::size_t> length = Utf8TextToCp437InPlace(bytes);
  if (!length) {
    EXPECT_EQ(bytes, before) << "a text that is not UTF-8 is not changed";
    return std::nullopt;
  }
  return bytes.substr(0, *length);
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

// The text is decoded in place, so the cases where it must give up late,
// after earlier sequences were seen to be well-formed, matter most.
TEST(Utf8, TextFilesGiveUpOnAMalformedSequenceAnywhere) {
  const std::string longAscii(37, 'a');   // past the eight-byte steps, ending between them
  EXPECT_EQ(Utf8TextToCp437(longAscii + "\xC3\xA9" + longAscii), longAscii + "\x82" + longAscii);
  EXPECT_EQ(Utf8TextToCp437(longAscii + "\xC3\xA9 " + longAscii + "\xC3"), std::nullopt);   // cut short at the end
  EXPECT_EQ(Utf8TextToCp437("\xE2\x94" + longAscii), std::nullopt);                     // cut short by ASCII
  EXPECT_EQ(Utf8TextToCp437(longAscii + "\xED\xA0\x80"), std::nullopt);                 // a surrogate
  // Only a leading byte-order mark is dropped as not a character; a later
  // one is a character without a glyph, also left out.
  EXPECT_EQ(Utf8TextToCp437("a\xEF\xBB\xBF\xC3\xA9"), "a\x82");
}

}  // namespace
}  // namespace kivo
