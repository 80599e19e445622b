// Makes the program's icon as PNG files at build time: its emblem
// (frontends/icon/emblem.h, drawn from the 8x16 glyphs: a double frame around
// "KIVO" over "TALK" on the blue background). 48 pixels is the compact
// emblem as drawn, with whole glyphs, since the large one scaled down blurs
// them; other sizes are the 64-pixel emblem scaled by area, which repeats
// each pixel for a whole multiple (128, 256) and so stays sharp.
//
// Usage: kivo_icon_png_generator SIZE OUTPUT.png
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frontends/icon/emblem.h"

namespace {

// How much of each base pixel an output pixel covers along one axis, in
// units of 1/size of a base pixel: output pixel i spans
// [i*baseSize, (i+1)*baseSize) and base pixel b spans [b*size, (b+1)*size).
// The weights add up to baseSize.
std::vector<std::pair<int, int>> Coverage(int outIndex, int size, int baseSize) {
  std::vector<std::pair<int, int>> weights;
  int begin = outIndex * baseSize, end = begin + baseSize;
  for (int base = begin / size; base * size < end; ++base) {
    int overlap = std::min(end, (base + 1) * size) - std::max(begin, base * size);
    if (overlap > 0) weights.emplace_back(base, overlap);
  }
  return weights;
}

// Scales the emblem to size x size RGB bytes, each output pixel the
// area-weighted average of the emblem's pixels under it.
std::vector<std::uint8_t> Scale(const kivo::Emblem& emblem, int size) {
  const int baseSize = emblem.Size;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(size * size * 3));
  const unsigned totalWeight = static_cast<unsigned>(baseSize * baseSize);
  for (int outY = 0; outY < size; ++outY) {
    for (int outX = 0; outX < size; ++outX) {
      std::array<unsigned, 3> sum{};
      for (auto [baseY, weightY] : Coverage(outY, size, baseSize)) {
        for (auto [baseX, weightX] : Coverage(outX, size, baseSize)) {
          const std::uint32_t argb = emblem.Pixels[static_cast<std::size_t>(baseY * baseSize + baseX)];
          unsigned weight = static_cast<unsigned>(weightY * weightX);
          for (int channel = 0; channel < 3; ++channel) {
            sum[static_cast<std::size_t>(channel)] += ((argb >> (16 - 8 * channel)) & 0xFF) * weight;
          }
        }
      }
      for (unsigned channel : sum) rgb.push_back(static_cast<std::uint8_t>((channel + totalWeight / 2) / totalWeight));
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
    std::fprintf(stderr, "kivo_icon_png_generator: %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kivo_icon_png_generator SIZE OUTPUT.png\n");
    return 2;
  }
  int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "kivo_icon_png_generator: a size from 16 to 1024 pixels, not %s\n", argv[1]);
    return 2;
  }
  const kivo::Emblem emblem = size == kivo::kCompactEmblemSize ? kivo::DrawCompactEmblem() : kivo::DrawEmblem();
  return WritePng(argv[2], size, Scale(emblem, size)) ? 0 : 1;
}
