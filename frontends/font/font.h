// The window's 8x16 code page 437 font, generated at build time from the
// unifont package (nothing of the font is kept in the source tree).
#pragma once

#include <cstdint>

namespace kivo {

// The 16 pixel rows of the byte's glyph, top row first; bit 7 of a row is
// its leftmost pixel.
const std::uint8_t* GlyphRows(std::uint8_t byte);

}  // namespace kivo
