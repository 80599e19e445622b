// Paints cells of the page with the 8x16 font into 32-bit pixels, for the
// window (an SDL surface) and the web page (an RGBA image).
#pragma once

#include <array>
#include <cstdint>

#include "console/text_screen.h"

namespace kivo {

// The 16 palette colours (kPalette) as pixels of one canvas, in its own
// format.
using PixelColours = std::array<std::uint32_t, 16>;

// The 640x400 pixels of a whole page; `Pitch` pixels from the start of one
// pixel row to the next.
struct PixelCanvas {
  std::uint32_t* Pixels;
  int Pitch;
};

// The glyph's pixels in the foreground colour, the rest in the background;
// the insertion mark is a line over the cell's bottom pixel row.
void PaintCell(const Cell& cell, int row, int column, const PixelColours& colours, PixelCanvas canvas);

}  // namespace kivo
