#include "console/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "console/cp437.h"

namespace kivo {

namespace {

constexpr char32_t kByteOrderMark = U'\uFEFF';

// The length of the sequence a lead byte starts, or 0 for a byte that
// cannot start one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The allowed range of a sequence's second byte; narrower than 80-BF for
// the leads whose full range would admit overlong forms, surrogates or code
// points past U+10FFFF.
bool SecondByteFits(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
  }
}

// How many bytes at `at` form one well-formed sequence (its code point in
// `codePoint`), or 0 when they do not. `complete` is false when the bytes
// end before a sequence that has been well-formed so far is whole.
int WellFormedAt(std::string_view bytes, std::size_t at, char32_t& codePoint, bool& complete) {
  complete = true;
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const int length = SequenceLength(lead);
  if (length <= 1) {
    codePoint = lead;
    return length;
  }
  codePoint = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if (at + static_cast<std::size_t>(i) >= bytes.size()) {
      complete = false;
      return 0;
    }
    const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    const bool fits = i == 1 ? SecondByteFits(lead, next) : (next & 0xC0) == 0x80;
    if (!fits) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return length;
}

// How many bytes at the start of `bytes` are ASCII (below 0x80). Every
// byte of an imported text passes here twice (the check, then the
// decoding): sixteen bytes at a time where the machine has SSE2, whose
// one instruction gathers their high bits, else eight.
std::size_t AsciiRunLength(std::string_view bytes) {
  std::size_t at = 0;
#ifdef __SSE2__
  for (; bytes.size() - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    const unsigned highBits = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    if (highBits != 0) return at + static_cast<std::size_t>(std::countr_zero(highBits));
  }
#endif
  for (std::uint64_t eight; bytes.size() - at >= 8; at += 8) {
    std::memcpy(&eight, bytes.data() + at, 8);
    if ((eight & 0x8080808080808080u) != 0) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

// True when every sequence from `from` on is well-formed; ASCII runs are
// skipped whole.
bool AllWellFormedFrom(std::string_view bytes, std::size_t from) {
  for (std::size_t at = from; at < bytes.size();) {
    at += AsciiRunLength(bytes.substr(at));
    if (at == bytes.size()) break;
    char32_t codePoint = 0;
    bool complete = true;
    const int length = WellFormedAt(bytes, at, codePoint, complete);
    if (length == 0) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace

DecodedUtf8 DecodeUtf8(std::string_view bytes) {
  DecodedUtf8 decoded;
  decoded.Text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t codePoint = 0;
    bool complete = true;
    const int length = WellFormedAt(bytes, at, codePoint, complete);
    if (length == 0) {
      decoded.Valid = false;
      ++at;
      continue;
    }
    decoded.Text += codePoint;
    at += static_cast<std::size_t>(length);
  }
  return decoded;
}

std::optional<unsigned char> TypedCharacterToCp437(char32_t codePoint) {
  std::optional<std::uint8_t> byte = UnicodeToCp437(codePoint);
  // Byte 0 only draws an empty cell; no key stands for it.
  if (!byte || *byte == 0) return std::nullopt;
  return *byte;
}

std::optional<std::size_t> Utf8TextToCp437InPlace(std::span<char> text) {
  const std::string_view bytes(text.data(), text.size());
  // Plain ASCII, the commonest text, is told apart by one quick look. Any
  // other text is checked whole before a byte changes, so that a file that
  // is not UTF-8 stays as it was; the decoding then writes each character
  // over its own bytes or earlier ones (no character is longer than its
  // UTF-8 form), so no second copy of a whole text is ever made.
  const std::size_t firstMultiByte = AsciiRunLength(bytes);
  if (firstMultiByte == bytes.size() || !AllWellFormedFrom(bytes, firstMultiByte)) return std::nullopt;
  std::size_t out = firstMultiByte;
  for (std::size_t at = firstMultiByte; at < bytes.size();) {
    // Controls, line ends and the end-of-file mark keep their bytes, as
    // they would in the file read byte for byte.
    const std::size_t run = AsciiRunLength(bytes.substr(at));
    if (out != at) std::memmove(text.data() + out, text.data() + at, run);
    out += run;
    at += run;
    if (at == bytes.size()) break;
    char32_t codePoint = 0;
    bool complete = true;
    const int length = WellFormedAt(bytes, at, codePoint, complete);
    // A leading byte-order mark is not a character; a character without a
    // glyph is left out.
    if (!(at == 0 && codePoint == kByteOrderMark)) {
      if (auto byte = TypedCharacterToCp437(codePoint)) text[out++] = static_cast<char>(*byte);
    }
    at += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace kivo
