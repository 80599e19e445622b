// Letters as the program compares them: only a to z have a capital. Bytes
// above 127 are code page 437 glyphs, which no locale may change.
#pragma once

#include <string>

namespace kivo {

inline std::string AsciiUpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace kivo
