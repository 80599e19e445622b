// Letters as the program compares them: only a to z have a capital. Bytes
// above 127 are code page 437 glyphs, which no locale may change.
#pragma once

#include <string>

namespace kivo {

inline char AsciiUpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// Every byte is written back, changed or not, so that the compiler turns
// the loop into vector code: imported texts pass through here at full speed.
inline std::string AsciiUpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  return text;
}

}  // namespace kivo
