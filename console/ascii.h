// Letters as the program compares them: only a to z have a capital. Bytes
// above 127 are code page 437 glyphs, which no locale may change.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace kivo {

inline char AsciiUpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Every imported text passes through here whole, so eight bytes are
// upper-cased at a time: a byte's high bit is set in `lower` exactly when
// the byte is a to z, and clearing bit 5 there capitalises it.
inline void AsciiUpperCase(std::span<char> text) {
  constexpr std::uint64_t kEach = 0x0101010101010101u;
  std::size_t at = 0;
  for (; text.size() - at >= 8; at += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, text.data() + at, 8);
    const std::uint64_t low7 = eight & (0x7F * kEach);
    const std::uint64_t fromA = low7 + (0x80 - 'a') * kEach;       // high bit: >= 'a'
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kEach;   // high bit: > 'z'
    const std::uint64_t lower = fromA & ~pastZ & ~eight & (0x80 * kEach);
    eight ^= lower >> 2;
    std::memcpy(text.data() + at, &eight, 8);
  }
  for (; at < text.size(); ++at) text[at] = AsciiUpperCase(text[at]);
}
inline std::string AsciiUpperCase(std::string text) {
  AsciiUpperCase(std::span<char>(text));
  return text;
}

}  // namespace kivo
