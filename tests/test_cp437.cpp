/*
 * Checks the code page 437 mapping both ways and its UTF-8 form. It compares chosen bytes with
 * their expected glyphs, round-trips bytes 1 to 255 while checking that no two share a glyph, and
 * tests encodings one, two and three bytes long.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kivo {
namespace {

TEST(Cp437, GlyphsOfTheControlRangeTheBoxesAndTheEnds) {
  const std::pair<int, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC9, U'\u2554'},
      {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, glyph] : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(byte)), glyph) << byte;
  }
}

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shares the blank glyph with byte 32, so the uniqueness check
  // would fail on it.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    // insert's second member is false when the glyph is already in the set, which flags any two
    // bytes with one glyph.
    EXPECT_TRUE(seen.insert(glyph).second) << "two bytes share the glyph of " << byte;
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << byte;
  }
  // Byte 0 looks like a blank; a blank is byte 32.
  EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(0)), 32);
  // Plain control characters stand for the bytes whose pictures replace them.
  EXPECT_EQ(UnicodeToCp437(U'\n'), 10);
  // Characters with no glyph in the table give std::nullopt, not a byte.
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), std::nullopt);
}

TEST(Cp437, Utf8OfOneTwoAndThreeBytes) {
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0), " ");
  EXPECT_EQ(Cp437ToUtf8(0x82), "\xC3\xA9");        // é
  EXPECT_EQ(Cp437ToUtf8(0xCD), "\xE2\x95\x90");    // ═
  EXPECT_EQ(Cp437ToUtf8(0x01), "\xE2\x98\xBA");    // ☺
}

}  // namespace
}  // namespace kivo
