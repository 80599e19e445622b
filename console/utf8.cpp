#include "console/utf8.h"

#include <cstdint>
#include <cstring>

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

}  // namespace

DecodedUtf8 DecodeUtf8(std::string_view bytes) {
  DecodedUtf8 decoded;
  decoded.text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t codePoint = 0;
    bool complete = true;
    const int length = WellFormedAt(bytes, at, codePoint, complete);
    if (length == 0) {
      decoded.valid = false;
      ++at;
      continue;
    }
    decoded.text += codePoint;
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

std::optional<std::string> Utf8TextToCp437(std::string_view bytes) {
  Utf8TextCheck check;
  check.Feed(bytes);
  if (!check.IsUtf8Text()) return std::nullopt;
  std::u32string text = DecodeUtf8(bytes).text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 0 && text[i] == kByteOrderMark) continue;
    const char32_t codePoint = text[i];
    // Controls, line ends and the end-of-file mark keep their bytes, as
    // they would in the file read byte for byte.
    if (codePoint < 0x80) {
      out += static_cast<char>(codePoint);
      continue;
    }
    if (auto byte = TypedCharacterToCp437(codePoint)) out += static_cast<char>(*byte);
  }
  return out;
}

bool Utf8TextCheck::Feed(std::string_view block) {
  if (!valid_) return false;
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_;
    joined.append(block);
    block = joined;
    pending_.clear();
  }
  for (std::size_t at = 0; at < block.size();) {
    // Plain ASCII is passed eight bytes at a time: every imported text is
    // checked here before its first item is read.
    std::uint64_t eight = 0;
    if (block.size() - at >= 8) std::memcpy(&eight, block.data() + at, 8);
    if (block.size() - at >= 8 && (eight & 0x8080808080808080u) == 0) {
      at += 8;
      continue;
    }
    if (static_cast<unsigned char>(block[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t codePoint = 0;
    bool complete = true;
    const int length = WellFormedAt(block, at, codePoint, complete);
    if (length == 0) {
      if (complete) return valid_ = false;
      pending_.assign(block.substr(at));
      return true;
    }
    sawMultiByte_ = true;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace kivo
