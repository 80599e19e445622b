// Code page 437: the glyph of every byte as a Unicode code point, the
// control range included (byte 1 is a smiling face, byte 0xCD a double
// horizontal line), and the way back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

char32_t Cp437ToUnicode(std::uint8_t byte);
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);
// The byte's glyph as UTF-8.
std::string Cp437ToUtf8(std::uint8_t byte);

}  // namespace kivo
