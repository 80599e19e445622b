#include "frontends/icon/emblem.h"

#include <string>

#include "console/text_screen.h"   // kPalette
#include "frontends/font/font.h"

namespace kivo {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kYellow = 14;
constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205, kVertical = 186;

// One cell of the picture: a code page 437 byte in a colour on blue.
struct Cell {
  std::uint8_t Glyph;
  int Colour;
};

// A row of cells, drawing the glyph rows [FirstGlyphRow, FirstGlyphRow + Height).
struct Band {
  std::vector<Cell> Cells;
  int FirstGlyphRow = 0;
  int Height = kGlyphHeight;
};

std::uint32_t Opaque(int colour) { return 0xFF000000u | kPalette[static_cast<std::size_t>(colour)]; }

// The words between the frame's sides, `padding` blank cells on each side.
std::vector<Cell> Framed(const std::string& text, int colour, int padding) {
  std::vector<Cell> cells{{kVertical, kLightGrey}};
  cells.insert(cells.end(), static_cast<std::size_t>(padding), Cell{' ', colour});
  for (char c : text) cells.push_back({static_cast<std::uint8_t>(c), colour});
  cells.insert(cells.end(), static_cast<std::size_t>(padding), Cell{' ', colour});
  cells.push_back({kVertical, kLightGrey});
  return cells;
}

// A top or bottom edge as wide as `inner` cells between the two corners.
std::vector<Cell> FrameEdge(std::uint8_t left, std::uint8_t right, std::size_t inner) {
  std::vector<Cell> cells{{left, kLightGrey}};
  cells.insert(cells.end(), inner, Cell{kHorizontal, kLightGrey});
  cells.push_back({right, kLightGrey});
  return cells;
}

// The frame around the two words; edges of `edgeHeight` glyph rows, from
// the middle of their glyphs.
std::vector<Band> FramedWords(int padding, int edgeHeight) {
  const std::vector<Cell> kivo = Framed("KIVO", kYellow, padding), talk = Framed("TALK", kLightGrey, padding);
  const int edgeStart = (kGlyphHeight - edgeHeight) / 2;
  const std::size_t inner = kivo.size() - 2;
  return {{FrameEdge(kTopLeft, kTopRight, inner), edgeStart, edgeHeight},
          {kivo},
          {talk},
          {FrameEdge(kBottomLeft, kBottomRight, inner), edgeStart, edgeHeight}};
}

Emblem Paint(const std::vector<Band>& bands, int size) {
  Emblem emblem{size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), Opaque(kBlue))};
  int top = 0;
  for (const Band& band : bands) {
    for (std::size_t column = 0; column < band.Cells.size(); ++column) {
      const Cell cell = band.Cells[column];
      const std::uint8_t* glyph = GlyphRows(cell.Glyph);
      for (int y = 0; y < band.Height; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          if ((glyph[band.FirstGlyphRow + y] & (0x80 >> x)) == 0) continue;
          const int pixel = (top + y) * size + static_cast<int>(column) * kGlyphWidth + x;
          emblem.Pixels[static_cast<std::size_t>(pixel)] = Opaque(cell.Colour);
        }
      }
    }
    top += band.Height;
  }
  return emblem;
}

}  // namespace

Emblem DrawEmblem() { return Paint(FramedWords(1, kGlyphHeight), kEmblemSize); }

Emblem DrawCompactEmblem() { return Paint(FramedWords(0, kGlyphHeight / 2), kCompactEmblemSize); }

}  // namespace kivo
