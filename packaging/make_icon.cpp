// Makes the program's icon as PNG files at build time, from the window's own
// 8x16 glyphs: the title box of the screen in miniature, a double frame
// around "KIVO" over "TALK" on the blue background, 8 cells by 4 rows
// (64x64 pixels), scaled by area so that both 256 pixels (each pixel
// repeated) and 48 pixels (neighbours blended) stay sharp and legible.
//
// Usage: kivo_icon_maker SIZE OUTPUT.png
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frontends/font/font.h"

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kBaseSize = 64;   // 8 cells across, 4 rows down

struct Colour {
  std::uint8_t red, green, blue;
};
// Colours of the standard text palette: blue background (1), light grey (7)
// frame and text, yellow (14) name.
constexpr Colour kBlue{0x00, 0x00, 0xAA};
constexpr Colour kLightGrey{0xAA, 0xAA, 0xAA};
constexpr Colour kYellow{0xFF, 0xFF, 0x55};

// Code page 437 bytes of the double frame.
constexpr std::uint8_t kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188;
constexpr std::uint8_t kHorizontal = 205, kVertical = 186;

struct Cell {
  std::uint8_t byte;
  Colour colour;
};
using Row = std::array<Cell, 8>;

std::array<Row, 4> EmblemCells() {
  auto framed = [](const char* text, Colour colour) {
    Row row{};
    row[0] = {kVertical, kLightGrey};
    row[1] = row[6] = {' ', colour};
    for (int i = 0; i < 4; ++i) row[static_cast<std::size_t>(2 + i)] = {static_cast<std::uint8_t>(text[i]), colour};
    row[7] = {kVertical, kLightGrey};
    return row;
  };
  Row top{}, bottom{};
  top.fill({kHorizontal, kLightGrey});
  bottom.fill({kHorizontal, kLightGrey});
  top.front().byte = kTopLeft;
  top.back().byte = kTopRight;
  bottom.front().byte = kBottomLeft;
  bottom.back().byte = kBottomRight;
  return {top, framed("KIVO", kYellow), framed("TALK", kLightGrey), bottom};
}

// The 64x64 emblem, one colour per pixel, row by row.
std::vector<Colour> DrawEmblem() {
  std::vector<Colour> pixels(kBaseSize * kBaseSize, kBlue);
  std::array<Row, 4> cells = EmblemCells();
  for (int cellRow = 0; cellRow < 4; ++cellRow) {
    for (int cellColumn = 0; cellColumn < 8; ++cellColumn) {
      const Cell& cell = cells[static_cast<std::size_t>(cellRow)][static_cast<std::size_t>(cellColumn)];
      const std::uint8_t* glyph = kivo::GlyphRows(cell.byte);
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          if (glyph[y] & (0x80 >> x)) {
            pixels[static_cast<std::size_t>((cellRow * kCellHeight + y) * kBaseSize + cellColumn * kCellWidth + x)] =
                cell.colour;
          }
        }
      }
    }
  }
  return pixels;
}

// How much of each base pixel an output pixel covers along one axis, in
// units of 1/size of a base pixel: output pixel i spans [i*64, (i+1)*64) and
// base pixel b spans [b*size, (b+1)*size). The weights add up to 64.
std::vector<std::pair<int, int>> Coverage(int outIndex, int size) {
  std::vector<std::pair<int, int>> weights;
  int begin = outIndex * kBaseSize, end = begin + kBaseSize;
  for (int base = begin / size; base * size < end; ++base) {
    int overlap = std::min(end, (base + 1) * size) - std::max(begin, base * size);
    if (overlap > 0) weights.emplace_back(base, overlap);
  }
  return weights;
}

// Scales the emblem to size x size RGB bytes, each output pixel the
// area-weighted average of the base pixels under it.
std::vector<std::uint8_t> Scale(const std::vector<Colour>& base, int size) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(size * size * 3));
  constexpr unsigned kTotalWeight = kBaseSize * kBaseSize;
  for (int outY = 0; outY < size; ++outY) {
    for (int outX = 0; outX < size; ++outX) {
      std::array<unsigned, 3> sum{};
      for (auto [baseY, weightY] : Coverage(outY, size)) {
        for (auto [baseX, weightX] : Coverage(outX, size)) {
          const Colour& c = base[static_cast<std::size_t>(baseY * kBaseSize + baseX)];
          unsigned weight = static_cast<unsigned>(weightY * weightX);
          sum[0] += c.red * weight, sum[1] += c.green * weight, sum[2] += c.blue * weight;
        }
      }
      for (unsigned channel : sum) rgb.push_back(static_cast<std::uint8_t>((channel + kTotalWeight / 2) / kTotalWeight));
    }
  }
  return rgb;
}

bool WritePng(const std::string& path, int size, const std::vector<std::uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "kivo_icon_maker: %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kivo_icon_maker SIZE OUTPUT.png\n");
    return 2;
  }
  int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "kivo_icon_maker: a size from 16 to 1024 pixels, not %s\n", argv[1]);
    return 2;
  }
  return WritePng(argv[2], size, Scale(DrawEmblem(), size)) ? 0 : 1;
}
