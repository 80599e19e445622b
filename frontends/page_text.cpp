#include "frontends/page_text.h"

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"

namespace kivo {

std::string RowAsText(const Page& page, int row) {
  std::string line;
  std::size_t kept = 0;   // length of the line up to its last non-blank cell
  for (int column = 1; column <= kScreenColumns; ++column) {
    std::uint8_t glyph = page.At(row, column).Glyph;
    if (glyph == 0) glyph = ' ';   // an empty cell shows as a blank
    line += Cp437ToUtf8(glyph);
    if (glyph != ' ') kept = line.size();
  }
  line.resize(kept);
  return line;
}

std::string PageAsText(const Page& page) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    text += RowAsText(page, row);
    text += '\n';
  }
  return text;
}

std::string ShownAsUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char byte : text) utf8 += Cp437ToUtf8(static_cast<std::uint8_t>(byte));
  return utf8;
}

}  // namespace kivo
