// The program's emblem, drawn with the window's own code page 437 glyphs and
// colours: the title box of the screen in miniature, a double frame in light
// grey on blue around "KIVO" in yellow over "TALK" in light grey. It is the
// window's icon (generate_icon) and the desktop's (packaging/generate_icon_png).
#pragma once

#include <cstdint>
#include <vector>

namespace kivo {

struct Emblem {
  int Size = 0;                        // pixels on each side
  std::vector<std::uint32_t> Pixels;   // size x size, row by row, as 0xAARRGGBB
};

// 64x64 pixels: 8 x 4 cells of 8x16 glyphs, a blank cell between the frame
// and the words.
Emblem DrawEmblem();
constexpr int kEmblemSize = 64;

// 48x48 pixels, for small icons, still with whole glyphs rather than a
// blurred copy of the large one: the frame tight around the words, its top
// and bottom rows the middle half of their glyphs (the part with the lines).
Emblem DrawCompactEmblem();
constexpr int kCompactEmblemSize = 48;

}  // namespace kivo
