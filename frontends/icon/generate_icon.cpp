// Draws the window's icon from the font's glyphs and writes its pixels as
// C++ source: the title box of the screen in miniature. The desktop icons
// (packaging/make_icon.cpp) are these pixels scaled.
//
// Usage: generate_icon OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "console/text_screen.h"   // kPalette
#include "frontends/font/font.h"
#include "frontends/icon/icon.h"

namespace {

constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kBlue = 1, kLightGrey = 7, kYellow = 14;
constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205, kVertical = 186;

// One cell of the picture: a code page 437 byte in a colour on blue.
struct Cell {
  std::uint8_t glyph;
  int colour;
};
using Row = std::vector<Cell>;

std::uint32_t Opaque(int colour) { return 0xFF000000u | kivo::kPalette[static_cast<std::size_t>(colour)]; }

Row Framed(const std::string& text, int colour) {
  Row row{{kVertical, kLightGrey}, {' ', colour}};
  for (char c : text) row.push_back({static_cast<std::uint8_t>(c), colour});
  row.push_back({' ', colour});
  row.push_back({kVertical, kLightGrey});
  return row;
}

Row FrameEdge(std::uint8_t left, std::uint8_t right) {
  Row row(8, Cell{kHorizontal, kLightGrey});
  row.front().glyph = left;
  row.back().glyph = right;
  return row;
}

// 8 x 4 cells, 64 x 64 pixels: a double frame around "KIVO" over "TALK".
std::vector<std::uint32_t> DrawEmblem() {
  const std::vector<Row> rows = {FrameEdge(kTopLeft, kTopRight), Framed("KIVO", kYellow), Framed("TALK", kLightGrey),
                                 FrameEdge(kBottomLeft, kBottomRight)};
  std::vector<std::uint32_t> pixels(kivo::kIconSize * kivo::kIconSize, Opaque(kBlue));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      const Cell cell = rows[row][column];
      const std::uint8_t* glyph = kivo::GlyphRows(cell.glyph);
      for (std::size_t y = 0; y < kCellHeight; ++y) {
        for (std::size_t x = 0; x < kCellWidth; ++x) {
          if ((glyph[y] & (0x80 >> x)) == 0) continue;
          pixels[(row * kCellHeight + y) * kivo::kIconSize + column * kCellWidth + x] = Opaque(cell.colour);
        }
      }
    }
  }
  return pixels;
}

bool WriteSource(const std::vector<std::uint32_t>& pixels, const char* path) {
  std::ofstream out(path);
  out << "// Made by generate_icon from the font's glyphs; not edited by hand.\n"
         "#include \"frontends/icon/icon.h\"\n\nnamespace kivo {\n\n"
         "const std::uint32_t kIconPixels[kIconSize * kIconSize] = {\n";
  char text[16];
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::snprintf(text, sizeof text, "0x%08X,", pixels[i]);
    out << text << ((i + 1) % 8 == 0 ? "\n" : " ");
  }
  out << "};\n\n}  // namespace kivo\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_icon OUTPUT.cpp\n");
    return 2;
  }
  return WriteSource(DrawEmblem(), argv[1]) ? 0 : 1;
}
