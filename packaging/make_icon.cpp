// Makes the program's icon as PNG files at build time: the window's own icon
// (frontends/icon, drawn from the 8x16 glyphs: a double frame around "KIVO"
// over "TALK" on the blue background, 64x64 pixels), scaled by area so that
// both 256 pixels (each pixel repeated) and 48 pixels (neighbours blended)
// stay sharp and legible.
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

#include "frontends/icon/icon.h"

namespace {

constexpr int kBaseSize = kivo::kIconSize;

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

// Scales the icon to size x size RGB bytes, each output pixel the
// area-weighted average of the base pixels under it.
std::vector<std::uint8_t> Scale(int size) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(size * size * 3));
  constexpr unsigned kTotalWeight = kBaseSize * kBaseSize;
  for (int outY = 0; outY < size; ++outY) {
    for (int outX = 0; outX < size; ++outX) {
      std::array<unsigned, 3> sum{};
      for (auto [baseY, weightY] : Coverage(outY, size)) {
        for (auto [baseX, weightX] : Coverage(outX, size)) {
          const std::uint32_t argb = kivo::kIconPixels[baseY * kBaseSize + baseX];
          unsigned weight = static_cast<unsigned>(weightY * weightX);
          for (int channel = 0; channel < 3; ++channel) {
            sum[static_cast<std::size_t>(channel)] += ((argb >> (16 - 8 * channel)) & 0xFF) * weight;
          }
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
  return WritePng(argv[2], size, Scale(size)) ? 0 : 1;
}
