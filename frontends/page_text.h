// The screen's text as UTF-8: what the headless front-end prints, what the
// web page keeps for screen readers and what the chat bridge writes.
#pragma once

#include <string>
#include <string_view>

#include "console/text_screen.h"

namespace kivo {

// The 25 rows as lines of UTF-8 (each cell's code page 437 glyph), trailing
// blanks left out, each line ended by a line feed.
std::string PageAsText(const Page& page);
// One row (1-25) so, without a line feed.
std::string RowAsText(const Page& page, int row);
// Text of code page 437 bytes, as the screen would show it, in UTF-8.
std::string ShownAsUtf8(std::string_view text);

}  // namespace kivo
