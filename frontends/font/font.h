// The window's 8x16 code page 437 font, generated at build time from the
// unifont package (nothing of the font is kept in the source tree).
#pragma once

#include <cstdint>

#include "console/text_screen.h"

namespace kivo {

// Every glyph is 8 pixels wide and 16 high, so the page is 640x400 pixels.
constexpr int kGlyphWidth = 8, kGlyphHeight = 16;
constexpr int kPageWidth = kScreenColumns * kGlyphWidth;
constexpr int kPageHeight = kScreenRows * kGlyphHeight;

// The 16 pixel rows of the byte's glyph, top row first; bit 7 of a row is
// its leftmost pixel.
const std::uint8_t* GlyphRows(std::uint8_t byte);

}  // namespace kivo
