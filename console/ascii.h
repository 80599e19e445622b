// Letters as the program compares them: only a to z have a capital. Bytes
// above 127 are code page 437 glyphs, which no locale may change.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kivo {

inline char AsciiUpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Every imported text passes through here whole, so many bytes are
// upper-cased at a time: sixteen where the machine has SSE2, else eight,
// where a byte's high bit is set in `lower` exactly when the byte is a to
// z, and clearing bit 5 there capitalises it.
inline void AsciiUpperCase(std::span<char> text) {
  constexpr std::uint64_t kEach = 0x0101010101010101u;
  std::size_t at = 0;
#ifdef __SSE2__
  // Sixteen at a time where the machine has SSE2: a to z are the signed
  // bytes above 'a' - 1 and below 'z' + 1 (bytes from 128 up are negative).
  for (; text.size() - at >= 16; at += 16) {
    __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(sixteen, _mm_set1_epi8('a' - 1)),
                                        _mm_cmplt_epi8(sixteen, _mm_set1_epi8('z' + 1)));
    sixteen = _mm_xor_si128(sixteen, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text.data() + at), sixteen);
  }
#endif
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
