/*
 * Paints one screen cell into a pixel canvas: each glyph row's bits pick the foreground or
 * background from a sixteen-colour palette, and a marked cell's bottom pixel row takes its mark
 * colour instead.
 */
#include "frontends/cell_painter.h"

#include "frontends/font/font.h"

namespace kivo {

void PaintCell(const Cell& cell, int row, int column, const PixelColours& colours, PixelCanvas canvas) {
  const std::uint8_t* glyph = GlyphRows(cell.Glyph);
  const std::uint32_t foreground = colours[cell.Foreground % 16], background = colours[cell.Background % 16];
  for (int y = 0; y < kGlyphHeight; ++y) {
    // Rows and columns count from 1, so row 1, column 1 starts at the canvas's first pixel.
    std::uint32_t* pixels = canvas.Pixels + ((row - 1) * kGlyphHeight + y) * canvas.Pitch + (column - 1) * kGlyphWidth;
    if (cell.Marked && y == kGlyphHeight - 1) {
      for (int x = 0; x < kGlyphWidth; ++x) pixels[x] = colours[cell.MarkColour % 16];
      continue;
    }
    // The highest bit is the leftmost pixel.
    for (int x = 0; x < kGlyphWidth; ++x) pixels[x] = ((glyph[y] >> (7 - x)) & 1) ? foreground : background;
  }
}

}  // namespace kivo
