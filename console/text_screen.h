// The text screen: four pages of 80x25 character cells, a work page that
// receives all drawing and a visible page that the front-end shows, one pair
// of colours, one text window (the rows inside which printing wraps and
// scrolls) and one cursor.
//
// All drawing happens on the program's thread. A front-end on another thread
// takes a consistent copy of the visible page with CopyVisiblePage() and
// learns of changes through ChangeCount(), WaitForChange() or the change
// listener, which hears once per print operation, never once per byte.
// The window and the cursor (CursorRow, WindowTop and the like) are read
// without the lock, as the last change left them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kivo {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr int kPageCount = 4;

// What follows a print: the cursor stays, goes to a new line, or to the next
// 14-column print zone.
enum class Ending { Stay, NewLine, NextZone };

struct Cell {
  std::uint8_t Glyph = ' ';
  std::uint8_t Foreground = 0;
  std::uint8_t Background = 0;
  bool Marked = false;             // the line editor's insertion mark
  std::uint8_t MarkColour = 0;     // colour of that one-pixel line
  bool operator==(const Cell&) const = default;
};

// One page, row-major: cell (row, column), both from 1, is
// Cells[(row - 1) * 80 + (column - 1)].
struct Page {
  std::array<Cell, kScreenRows * kScreenColumns> Cells{};
  const Cell& At(int row, int column) const { return Cells[(row - 1) * kScreenColumns + (column - 1)]; }
  Cell& At(int row, int column) { return Cells[(row - 1) * kScreenColumns + (column - 1)]; }
};

// The 16-colour text palette as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPalette;

// The colours of that palette that the program names, by their numbers.
constexpr int kBlack = 0, kBlue = 1, kGrey = 7, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
              kLightMagenta = 13, kYellow = 14, kWhite = 15;

class TextScreen {
 public:
  TextScreen();
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // Blank pages in colour 0, pages 0 and 0, rows 1-25, cursor at 1,1 and
  // the colours back to 7 on 0.
  void OpenScreen();
  void SetPages(int workPage, int visiblePage);   // -1 leaves one unchanged
  void SetColour(int foreground, int background);
  void SetForeground(int foreground);
  void SetBackground(int background);
  void SetTextWindow(int top, int bottom);        // 0 stands for 1 / 25
  void SetTextWindow() { SetTextWindow(0, 0); }
  void ClearTextWindow();
  void ClearWholeScreen();
  void MoveCursor(int row, int column);
  int CursorRow() const;
  int CursorColumn() const;
  void PrintText(std::string_view text, Ending ending = Ending::Stay);
  // MoveCursor and PrintText in one operation, under one lock.
  void PrintAt(int row, int column, std::string_view text);
  // PrintAt of one glyph, for a progress indicator that steps once per item
  // of a file: without a lock, the glyph drawn when the screen is next
  // looked at or changed (the cursor moves at once). Everybody sees the
  // screen PrintAt would have left.
  void PrintGlyphAt(int row, int column, std::uint8_t glyph);
  void PrintNumber(long long number, Ending ending = Ending::Stay);
  void PrintEnding(Ending ending);
  void Beep();
  void DrawInsertionMark();

  int Foreground() const;
  int Background() const;
  int WindowTop() const;
  int WindowBottom() const;
  int WorkPage() const;
  int VisiblePage() const;
  bool CursorParked() const;

  // For front-ends and tests, from any thread.
  Page CopyPage(int page) const;
  Page CopyVisiblePage() const;
  std::uint64_t ChangeCount() const;   // grows whenever the visible page may have changed
  // Blocks until ChangeCount() differs from `seen` or the timeout passes;
  // returns the current count.
  std::uint64_t WaitForChange(std::uint64_t seen, int timeoutMilliseconds) const;
  void SetChangeListener(std::function<void()> listener);  // called after each change
  void SetBeepHandler(std::function<void()> handler);

  // The screen's state; its layout is known only to text_screen.cpp.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The program's one screen. It is never destroyed, so that a front-end's
// thread may still read it while the process ends.
TextScreen& Screen();

}  // namespace kivo
