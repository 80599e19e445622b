// Builds the window's 8x16 code page 437 font from unifont.hex at build time.
//
// Usage: kivo_font_generator UNIFONT_HEX OUTPUT_CPP
//
// unifont.hex holds one glyph per line, "XXXX:HEX", where HEX is 32 hex
// digits for an 8x16 glyph (one byte per pixel row, top row first) or 64 for
// a 16x16 one. Each code page 437 byte is looked up through the same table
// the program uses for Unicode text (console/cp437.cpp). The output defines
// kivo::GlyphRows over a 256 x 16 byte table.
//
// The frames of the screen must be unbroken, so the box-drawing glyphs are
// checked to meet across cell edges; a font where they don't fails the build.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/cp437.h"

namespace {

using Glyph = std::array<std::uint8_t, 16>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The 8x16 glyphs of the font by code point; wide glyphs are left out.
std::unordered_map<char32_t, Glyph> ReadNarrowGlyphs(std::istream& in) {
  std::unordered_map<char32_t, Glyph> glyphs;
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos || line.size() - colon - 1 < 32) continue;
    std::string bits = line.substr(colon + 1);
    while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
    if (bits.size() != 32) continue;
    Glyph glyph{};
    bool valid = true;
    for (int row = 0; row < 16; ++row) {
      int high = HexDigit(bits[2 * row]), low = HexDigit(bits[2 * row + 1]);
      if (high < 0 || low < 0) valid = false;
      glyph[row] = static_cast<std::uint8_t>(high * 16 + low);
    }
    if (valid) glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = glyph;
  }
  return glyphs;
}

bool Lit(const Glyph& g, int row, int column) { return (g[row] >> (7 - column)) & 1; }

// Rows lit in one column, as a bit set.
unsigned ColumnRows(const Glyph& g, int column) {
  unsigned rows = 0;
  for (int row = 0; row < 16; ++row) rows |= static_cast<unsigned>(Lit(g, row, column)) << row;
  return rows;
}

// Two glyphs side by side join when the lines leaving the first at its right
// edge enter the second at its left edge in the same pixel rows.
bool JoinSideways(const Glyph& left, const Glyph& right) {
  return ColumnRows(left, 7) != 0 && ColumnRows(left, 7) == ColumnRows(right, 0);
}

// One above the other: the same pixel columns at the shared edge.
bool JoinDownwards(const Glyph& upper, const Glyph& lower) {
  return upper[15] != 0 && upper[15] == lower[0];
}

// The frames the screen draws, in double and single lines.
bool BoxDrawingJoins(const std::array<Glyph, 256>& font) {
  struct Pair {
    std::uint8_t First, Second;
    bool Sideways;
  };
  const Pair pairs[] = {
      {0xC9, 0xCD, true}, {0xCD, 0xCD, true}, {0xCD, 0xBB, true}, {0xC8, 0xCD, true}, {0xCD, 0xBC, true},
      {0xC9, 0xBA, false}, {0xBA, 0xBA, false}, {0xBA, 0xC8, false}, {0xBB, 0xBA, false}, {0xBA, 0xBC, false},
      {0xDA, 0xC4, true}, {0xC4, 0xC4, true}, {0xC4, 0xBF, true}, {0xC0, 0xC4, true}, {0xC4, 0xD9, true},
      {0xDA, 0xB3, false}, {0xB3, 0xB3, false}, {0xB3, 0xC0, false}, {0xBF, 0xB3, false}, {0xB3, 0xD9, false},
      {0xCC, 0xCD, true}, {0xCD, 0xB9, true}, {0xCB, 0xBA, false}, {0xBA, 0xCA, false}, {0xCD, 0xCE, true},
  };
  bool joined = true;
  for (const Pair& p : pairs) {
    bool ok = p.Sideways ? JoinSideways(font[p.First], font[p.Second])
                         : JoinDownwards(font[p.First], font[p.Second]);
    if (!ok) {
      std::fprintf(stderr, "kivo_font_generator: glyphs 0x%02X and 0x%02X do not join %s\n", p.First,
                   p.Second, p.Sideways ? "side by side" : "one above the other");
      joined = false;
    }
  }
  return joined;
}

bool WriteTable(const std::array<Glyph, 256>& font, const char* path) {
  std::ofstream out(path);
  out << "// Generated at build time from unifont.hex by kivo_font_generator. Do not edit.\n"
         "#include \"frontends/font/font.h\"\n\n"
         "namespace kivo {\n\nnamespace {\n"
         "const std::uint8_t kGlyphs[256][16] = {\n";
  char buffer[8];
  for (int byte = 0; byte < 256; ++byte) {
    out << "  {";
    for (int row = 0; row < 16; ++row) {
      std::snprintf(buffer, sizeof buffer, "0x%02X", font[byte][row]);
      out << buffer << (row < 15 ? "," : "");
    }
    out << "},\n";
  }
  out << "};\n}  // namespace\n\n"
         "const std::uint8_t* GlyphRows(std::uint8_t byte) { return kGlyphs[byte]; }\n\n"
         "}  // namespace kivo\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kivo_font_generator UNIFONT_HEX OUTPUT_CPP\n");
    return 2;
  }
  std::ifstream hex(argv[1]);
  if (!hex) {
    std::fprintf(stderr,
                 "kivo_font_generator: cannot read %s: the window's font is made from it.\n"
                 "Install the Debian package 'unifont' (scripts/install_deps does), or point\n"
                 "-DKIVO_UNIFONT_HEX=PATH at a copy of unifont.hex.\n",
                 argv[1]);
    return 1;
  }
  auto glyphs = ReadNarrowGlyphs(hex);

  std::array<Glyph, 256> font{};
  std::vector<int> missing;
  // Byte 0 and the blanks stay empty; unifont draws U+0000 as a hex box.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t codePoint = kivo::Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    if (codePoint == 0) continue;
    auto found = glyphs.find(codePoint);
    if (found == glyphs.end()) {
      missing.push_back(byte);
      continue;
    }
    font[byte] = found->second;
  }
  if (!missing.empty()) {
    std::fprintf(stderr, "kivo_font_generator: %s has no 8x16 glyph for %zu code page 437 bytes:", argv[1],
                 missing.size());
    for (int byte : missing) std::fprintf(stderr, " 0x%02X", byte);
    std::fprintf(stderr, "\n");
    return 1;
  }
  if (!BoxDrawingJoins(font)) {
    std::fprintf(stderr, "kivo_font_generator: the frames would show gaps with this font.\n");
    return 1;
  }
  if (!WriteTable(font, argv[2])) {
    std::fprintf(stderr, "kivo_font_generator: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
