#include "frontends/page_text.h"

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"

namespace kivo {

std::string PageAsText(const Page& page) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line;
    std::size_t kept = 0;   // length of the line up to its last non-blank cell
    for (int column = 1; column <= kScreenColumns; ++column) {
      std::uint8_t glyph = page.At(row, column).glyph;
      if (glyph == 0) glyph = ' ';   // an empty cell shows as a blank
      line += Cp437ToUtf8(glyph);
      if (glyph != ' ') kept = line.size();
    }
    line.resize(kept);
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace kivo
