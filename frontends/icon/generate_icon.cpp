// Draws the window's icon, the program's emblem (emblem.h), and writes its
// pixels as C++ source, so that the window carries them without the drawing.
//
// Usage: generate_icon OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "frontends/icon/emblem.h"
#include "frontends/icon/icon.h"

namespace {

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
  static_assert(kivo::kIconSize == kivo::kEmblemSize);
  return WriteSource(kivo::DrawEmblem().Pixels, argv[1]) ? 0 : 1;
}
