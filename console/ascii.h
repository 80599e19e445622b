// Letters as the program compares them: only a to z have a capital. Bytes
// above 127 are code page 437 glyphs, which no locale may change.
#pragma once

#include <string>

namespace kivo {

inline char AsciiUpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiUpperCase(std::string text) {
  for (char& c : text) c = AsciiUpperCase(c);
  return text;
}

}  // namespace kivo
