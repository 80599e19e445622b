// What a front-end shows of the page, so that a frame repaints only the
// cells that changed since the last one (the window, the web page and the
// terminal).
#pragma once

#include "console/text_screen.h"

namespace kivo {

class ShownPage {
 public:
  // Calls paint(cell, row, column) for each cell of the first `rows` rows of
  // `page` that differs from what is shown (each of them the first time and
  // after Forget), then takes `page` as shown.
  template <typename Paint>
  void Update(const Page& page, Paint&& paint, int rows = kScreenRows) {
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = page.At(row, column);
        if (valid_ && cell == shown_.At(row, column)) continue;
        paint(cell, row, column);
      }
    }
    shown_ = page;
    valid_ = true;
  }

  // What is shown is gone (a new canvas, a cleared terminal): the next
  // Update paints every cell.
  void Forget() { valid_ = false; }

 private:
  Page shown_;
  bool valid_ = false;
};

}  // namespace kivo
