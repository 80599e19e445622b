// The window's icon, drawn at build time with the window's own code page
// 437 glyphs and colours: a double frame in light grey on blue around "KIVO"
// in yellow over "TALK" in light grey.
#pragma once

#include <cstdint>

namespace kivo {

constexpr int kIconSize = 64;
// kIconSize x kIconSize pixels, row by row, as 0xAARRGGBB.
extern const std::uint32_t kIconPixels[kIconSize * kIconSize];

}  // namespace kivo
