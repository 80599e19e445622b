// Code page 437: the glyph of every byte as a Unicode code point, the
// control range included (byte 1 is a smiling face, byte 0xCD a double
// horizontal line), and the way back. Byte 0 draws an empty cell and is
// given as a blank (U+0020); byte 0x7F is a house, 0xFF a no-break space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

char32_t Cp437ToUnicode(std::uint8_t byte);
// A blank gives byte 32; code points below 128 give their own byte (so a
// control character gives the byte whose picture stands for it); code points
// without a glyph in the table give nothing.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);
// The byte's glyph as UTF-8.
std::string Cp437ToUtf8(std::uint8_t byte);

}  // namespace kivo
