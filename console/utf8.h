// UTF-8, the encoding of text on this system, and the way from it to the
// code page 437 bytes the program works in.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivo {

// Decodes UTF-8. Malformed sequences (stray continuation bytes, overlong
// forms, surrogates, code points past U+10FFFF, sequences cut short) are
// skipped; the result says whether there were any.
struct DecodedUtf8 {
  std::u32string Text;
  bool Valid = true;
};
DecodedUtf8 DecodeUtf8(std::string_view bytes);

// The code page 437 byte a character typed or pasted as `codePoint` stands
// for: ASCII as itself, other characters by their glyph, nothing for a
// character without one.
std::optional<unsigned char> TypedCharacterToCp437(char32_t codePoint);

// A text file's bytes as code page 437 when the file is UTF-8 text: valid
// UTF-8 that holds at least one multi-byte sequence. Every character maps as
// a typed one does, so a character without a glyph is left out (a stand-in
// such as "?" would end a sentence), and a leading byte-order mark is
// dropped. The text is rewritten in place, at its start, and its new length
// returned. Anything else (plain ASCII, code page 437 bytes, a single
// malformed sequence) gives nothing and leaves the bytes as they were: such
// a file is read byte for byte.
std::optional<std::size_t> Utf8TextToCp437InPlace(std::span<char> text);

}  // namespace kivo
