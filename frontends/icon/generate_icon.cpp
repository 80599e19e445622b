// Draws the program's icon from the font's glyphs and writes it twice: as
// C++ source (the window's icon) and as PNG files in the sizes a desktop's
// icon theme wants (48, 128 and 256 pixels).
//
// Usage: generate_icon OUTPUT.cpp PNG_FOLDER
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "console/text_screen.h"   // kPalette
#include "frontends/font/font.h"

namespace {

constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kBlue = 1, kLightGrey = 7, kYellow = 14, kBrightWhite = 15;

// One cell of the picture: a code page 437 byte in a colour on blue.
struct Cell {
  std::uint8_t glyph;
  int colour;
};

struct Picture {
  int size = 0;
  std::vector<std::uint32_t> pixels;   // 0xAARRGGBB
};

std::uint32_t Opaque(int colour) { return 0xFF000000u | kivo::kPalette[static_cast<std::size_t>(colour)]; }

// Rows of text, each cell drawn from its glyph; the frame's double lines
// join across cells as they do on the screen.
Picture Draw(const std::vector<std::vector<Cell>>& rows) {
  Picture picture;
  picture.size = static_cast<int>(rows.front().size()) * kCellWidth;
  picture.pixels.assign(static_cast<std::size_t>(picture.size * picture.size), Opaque(kBlue));
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      const Cell cell = rows[row][column];
      const std::uint8_t* glyph = kivo::GlyphRows(cell.glyph);
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          if (((glyph[y] >> (7 - x)) & 1) == 0) continue;
          const std::size_t at = (row * kCellHeight + static_cast<std::size_t>(y)) * static_cast<std::size_t>(picture.size) +
                                 column * kCellWidth + static_cast<std::size_t>(x);
          picture.pixels[at] = Opaque(cell.colour);
        }
      }
    }
  }
  return picture;
}

std::vector<Cell> Framed(const std::string& text, int colour) {
  std::vector<Cell> row{{0xBA, kBrightWhite}};   // double vertical line
  for (char c : text) row.push_back({static_cast<std::uint8_t>(c), colour});
  row.push_back({0xBA, kBrightWhite});
  return row;
}

std::vector<Cell> FrameEdge(std::size_t inside, std::uint8_t left, std::uint8_t right) {
  std::vector<Cell> row{{left, kBrightWhite}};
  row.insert(row.end(), inside, Cell{0xCD, kBrightWhite});   // double horizontal line
  row.push_back({right, kBrightWhite});
  return row;
}

// 8 x 4 cells: the frame, "KIVO" and a prompt.
Picture LargeIcon() {
  return Draw({FrameEdge(6, 0xC9, 0xBB), Framed(" KIVO ", kYellow), Framed(" >_   ", kLightGrey),
               FrameEdge(6, 0xC8, 0xBC)});
}

// 6 x 3 cells, for small sizes where the large one would have to be shrunk.
Picture SmallIcon() { return Draw({FrameEdge(4, 0xC9, 0xBB), Framed("KIVO", kYellow), FrameEdge(4, 0xC8, 0xBC)}); }

// Each pixel repeated `factor` times across and down: the glyphs stay sharp.
Picture Enlarged(const Picture& picture, int factor) {
  Picture large;
  large.size = picture.size * factor;
  large.pixels.resize(static_cast<std::size_t>(large.size * large.size));
  for (int y = 0; y < large.size; ++y) {
    for (int x = 0; x < large.size; ++x) {
      large.pixels[static_cast<std::size_t>(y * large.size + x)] =
          picture.pixels[static_cast<std::size_t>((y / factor) * picture.size + x / factor)];
    }
  }
  return large;
}

bool WritePng(const Picture& picture, const std::string& path) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(picture.pixels.size() * 4);
  for (std::uint32_t pixel : picture.pixels) {
    for (int shift : {16, 8, 0, 24}) rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.size);
  image.height = static_cast<png_uint_32>(picture.size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "generate_icon: cannot write %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

bool WriteSource(const Picture& picture, const std::string& path) {
  std::ofstream out(path);
  out << "// Made by generate_icon from the font's glyphs; not edited by hand.\n"
         "#include \"frontends/icon/icon.h\"\n\nnamespace kivo {\n\n"
         "const std::uint32_t kIconPixels[kIconSize * kIconSize] = {\n";
  char text[16];
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    std::snprintf(text, sizeof text, "0x%08X,", picture.pixels[i]);
    out << text << ((i + 1) % 8 == 0 ? "\n" : " ");
  }
  out << "};\n\n}  // namespace kivo\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: generate_icon OUTPUT.cpp PNG_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[2];
  const Picture large = LargeIcon();
  bool written = WriteSource(large, argv[1]) && WritePng(SmallIcon(), folder + "/kivotalk-48.png") &&
                 WritePng(Enlarged(large, 2), folder + "/kivotalk-128.png") &&
                 WritePng(Enlarged(large, 4), folder + "/kivotalk-256.png");
  return written ? 0 : 1;
}
