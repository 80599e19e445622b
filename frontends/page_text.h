// A page as text: what the headless front-end prints and what the web page
// keeps for screen readers.
#pragma once

#include <string>

#include "console/text_screen.h"

namespace kivo {

// The 25 rows as lines of UTF-8 (each cell's code page 437 glyph), trailing
// blanks left out, each line ended by a line feed.
std::string PageAsText(const Page& page);

}  // namespace kivo
