#include "console/text_screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace kivo {

const std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;

// The conversion to an unsigned type takes the value modulo 256.
std::uint8_t ColourModulo256(int value) { return static_cast<std::uint8_t>(value); }

using Callback = std::shared_ptr<const std::function<void()>>;

}  // namespace

struct TextScreen::Impl {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  // Threads in WaitForChange: a change wakes them only when there are any.
  std::atomic<int> changeWaiters{0};
  std::array<Page, kPageCount> pages{};
  int workPage = 0;
  int visiblePage = 0;
  std::uint8_t foreground = kDefaultForeground;
  std::uint8_t background = kDefaultBackground;
  int top = 1;
  int bottom = kScreenRows;
  // The cursor's true position. While parked it is column 1 of the row just
  // below the window; CursorRow/CursorColumn report the last row, column 80.
  int row = 1;
  int column = 1;
  bool parked = false;
  int printColumn = 0;
  // Written under the mutex, read without it by front-ends that poll.
  std::atomic<std::uint64_t> changeCount{0};
  Callback listener;
  // The listener's function, for calls without the lock.
  std::atomic<const std::function<void()>*> listenerCall{nullptr};
  // Listeners replaced so far. An operation calls the listener through a
  // plain pointer after its lock is released (no count to raise and lower
  // per print); the one replaced may be under way, so it is kept.
  std::vector<Callback> retiredListeners;
  Callback beepHandler;
  // The window and the cursor as the last change left them, one byte each
  // (top, bottom, row, column, parked), for reads without the lock: the
  // line editor asks for them around every key. Stored under the mutex by
  // every change of them.
  std::atomic<std::uint64_t> windowAndCursor{0};
  // A glyph that PrintGlyphAt left to be drawn: row, column, glyph,
  // foreground and background, one byte each, and bit 40 set; 0 when none.
  // Stored by the program's thread without the lock, taken and drawn under
  // the lock by whatever next looks at or changes the screen, on any
  // thread: nobody ever sees the screen without it.
  std::atomic<std::uint64_t> pendingGlyph{0};

  Cell Blank() const { return Cell{' ', foreground, background, false, 0}; }
  int Height() const { return bottom - top + 1; }
  // With the lock held: draws the pending glyph, as PrintAt would have.
  void DrawPendingGlyph() {
    // A plain look first: every operation passes here, and an exchange is
    // an atomic read-modify-write. A glyph stored just after the look was
    // simply stored after this operation.
    if (pendingGlyph.load(std::memory_order_relaxed) == 0) return;
    const std::uint64_t pending = pendingGlyph.exchange(0, std::memory_order_acquire);
    if (pending == 0) return;
    auto byte = [pending](int place) { return static_cast<std::uint8_t>(pending >> (8 * place)); };
    const int glyphRow = byte(0);
    const int glyphColumn = byte(1);
    pages[workPage].At(glyphRow, glyphColumn) = Cell{byte(2), byte(3), byte(4), false, 0};
    row = glyphRow;
    column = glyphColumn + 1;
    parked = false;
    printColumn = glyphColumn;
    if (workPage == visiblePage) {
      changeCount.store(changeCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
  }
  void PublishWindowAndCursor() {
    auto byte = [](int value, int place) { return std::uint64_t{static_cast<std::uint8_t>(value)} << (8 * place); };
    windowAndCursor.store(byte(top, 0) | byte(bottom, 1) | byte(row, 2) | byte(column, 3) | byte(parked, 4),
                          std::memory_order_release);
  }
};

namespace {

// One operation on the screen: holds the lock for its whole length and, once
// the lock is released, tells the front-end about a change of the visible
// page (once per operation, never per byte) and sounds the beeps it met.
class Operation {
 public:
  explicit Operation(TextScreen::Impl& screen) : screen_(screen), lock_(screen.mutex) { screen.DrawPendingGlyph(); }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  ~Operation() {
    screen_.PublishWindowAndCursor();
    const std::function<void()>* listener = nullptr;
    Callback beep;
    if (visibleChanged_) {
      // Only changes, under the lock, write the count: no atomic addition needed.
      screen_.changeCount.store(screen_.changeCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
      listener = screen_.listener.get();
    }
    if (beeps_ > 0) beep = screen_.beepHandler;
    const bool wake = visibleChanged_ && screen_.changeWaiters.load(std::memory_order_relaxed) > 0;
    lock_.unlock();
    if (wake) screen_.changed.notify_all();
    if (listener && *listener) (*listener)();
    for (int i = 0; i < beeps_ && beep && *beep; ++i) (*beep)();
  }

  TextScreen::Impl& screen() { return screen_; }
  Page& WorkPage() {
    if (screen_.workPage == screen_.visiblePage) visibleChanged_ = true;
    return screen_.pages[screen_.workPage];
  }
  void VisiblePageSwitched() { visibleChanged_ = true; }
  void AddBeep() { ++beeps_; }

 private:
  TextScreen::Impl& screen_;
  std::unique_lock<std::mutex> lock_;
  bool visibleChanged_ = false;
  int beeps_ = 0;
};

void FillRows(Operation& op, int firstRow, int lastRow) {
  Page& page = op.WorkPage();
  const Cell blank = op.screen().Blank();
  std::fill(&page.At(firstRow, 1), &page.At(lastRow, kScreenColumns) + 1, blank);
}

// Moves the window's contents up by `rows` rows and blanks the rows that
// come free at its bottom; rows outside the window stay where they are.
void ScrollUp(Operation& op, int rows) {
  TextScreen::Impl& s = op.screen();
  rows = std::min(rows, s.Height());
  if (rows <= 0) return;
  Page& page = op.WorkPage();
  Cell* windowStart = &page.At(s.top, 1);
  Cell* windowEnd = &page.At(s.bottom, kScreenColumns) + 1;
  std::copy(windowStart + rows * kScreenColumns, windowEnd, windowStart);
  FillRows(op, s.bottom - rows + 1, s.bottom);
}

// A row below the window is scrolled into the window's last row.
void ScrollCursorIntoWindow(Operation& op) {
  TextScreen::Impl& s = op.screen();
  if (s.row > s.bottom) {
    ScrollUp(op, s.row - s.bottom);
    s.row = s.bottom;
  }
}

// A parked cursor goes to column 1 of the next row, scrolling one row.
void Unpark(Operation& op) {
  TextScreen::Impl& s = op.screen();
  if (!s.parked) return;
  s.parked = false;
  ScrollCursorIntoWindow(op);
}

// Moves the cursor on as after a glyph: past column 80 it wraps to column 1
// of the next row, which may lie below the window until the next glyph.
void AdvanceCursor(TextScreen::Impl& s) {
  if (++s.column > kScreenColumns) {
    s.column = 1;
    ++s.row;
  }
}

void DrawGlyph(Operation& op, std::uint8_t glyph) {
  ScrollCursorIntoWindow(op);
  TextScreen::Impl& s = op.screen();
  op.WorkPage().At(s.row, s.column) = Cell{glyph, s.foreground, s.background, false, 0};
  AdvanceCursor(s);
}

void LineFeed(TextScreen::Impl& s) {
  s.column = 1;
  // Rows further below than the window's height all scroll the window blank,
  // so the count can stop there.
  s.row = std::min(s.row + 1, s.bottom + s.Height());
}

// What happens when a print operation ends with the cursor below the window:
// a line move scrolls at once, a glyph that filled column 80 of the last row
// parks the cursor, anything else scrolls.
void EndOperation(Operation& op, bool endedOnLineMove) {
  TextScreen::Impl& s = op.screen();
  if (s.row <= s.bottom) return;
  if (!endedOnLineMove && s.row == s.bottom + 1 && s.column == 1) {
    s.parked = true;
    return;
  }
  ScrollCursorIntoWindow(op);
}

void UpdatePrintColumn(TextScreen::Impl& s, std::string_view text) {
  const std::size_t lastBreak = text.find_last_of("\r\n");
  if (lastBreak != std::string_view::npos) {
    s.printColumn = static_cast<int>((text.size() - lastBreak - 1) % kScreenColumns);
  } else {
    s.printColumn = static_cast<int>((static_cast<std::size_t>(s.printColumn) + text.size() % kScreenColumns) %
                                     kScreenColumns);
  }
}

bool IsControl(std::uint8_t byte) { return byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13; }

// One print operation; an empty text does nothing at all.
void PrintBytes(Operation& op, std::string_view text) {
  if (text.empty()) return;
  TextScreen::Impl& s = op.screen();
  Unpark(op);
  // One glyph, as a progress indicator prints once per item of a file,
  // takes the short way: what the loop below and the print column's update
  // would do for it.
  if (text.size() == 1 && !IsControl(static_cast<std::uint8_t>(text[0]))) {
    DrawGlyph(op, static_cast<std::uint8_t>(text[0]));
    EndOperation(op, false);
    s.printColumn = (s.printColumn + 1) % kScreenColumns;
    return;
  }
  bool lineMove = false;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (byte) {
      case 7:
        op.AddBeep();
        break;
      case 8:
        if (s.column > 1) --s.column;
        lineMove = true;
        break;
      case 9:
        do {
          DrawGlyph(op, ' ');
        } while ((s.column - 1) % 8 != 0);
        lineMove = false;
        break;
      case 10:
        LineFeed(s);
        lineMove = true;
        break;
      case 13:
        s.column = 1;
        lineMove = true;
        break;
      default:
        DrawGlyph(op, byte);
        lineMove = false;
        break;
    }
  }
  EndOperation(op, lineMove);
  UpdatePrintColumn(s, text);
}

// The blanks (or the new line) that take the cursor to the next print zone.
std::string NextZoneText(int printColumn) {
  const int nextZone = ((printColumn + 14) / 14) * 14 + 1;
  if (nextZone > 66) return "\r\n";
  return std::string(static_cast<std::size_t>(nextZone - (printColumn + 1)), ' ');
}

void PlaceCursor(TextScreen::Impl& s, int row, int column) {
  s.row = row;
  s.column = column;
  s.parked = false;
  s.printColumn = column - 1;
}

// A position outside the window leaves the cursor where it is.
void MoveCursorInsideWindow(TextScreen::Impl& s, int row, int column) {
  if (row < s.top || row > s.bottom || column < 1 || column > kScreenColumns) return;
  PlaceCursor(s, row, column);
}

void ResetState(TextScreen::Impl& s) {
  for (Page& page : s.pages) page.Cells.fill(Cell{});
  s.workPage = 0;
  s.visiblePage = 0;
  s.foreground = kDefaultForeground;
  s.background = kDefaultBackground;
  s.top = 1;
  s.bottom = kScreenRows;
  PlaceCursor(s, 1, 1);
}

bool ValidPage(int page) { return page >= 0 && page < kPageCount; }

}  // namespace

TextScreen::TextScreen() : impl_(std::make_unique<Impl>()) { impl_->PublishWindowAndCursor(); }

TextScreen::~TextScreen() = default;

void TextScreen::OpenScreen() {
  Operation op(*impl_);
  ResetState(*impl_);
  op.VisiblePageSwitched();
}

void TextScreen::SetPages(int workPage, int visiblePage) {
  Operation op(*impl_);
  Impl& s = *impl_;
  if (workPage == -1 && visiblePage == -1) workPage = visiblePage = 0;
  if (ValidPage(workPage)) s.workPage = workPage;
  if (ValidPage(visiblePage) && visiblePage != s.visiblePage) {
    s.visiblePage = visiblePage;
    op.VisiblePageSwitched();
  }
}

void TextScreen::SetColour(int foreground, int background) {
  // The colours change only on the program's thread, which may therefore
  // read them without the lock: the loop sets the same colours on every
  // turn, and an import takes a turn per item.
  const std::uint8_t newForeground = ColourModulo256(foreground);
  const std::uint8_t newBackground = ColourModulo256(background);
  if (impl_->foreground == newForeground && impl_->background == newBackground) return;
  std::lock_guard lock(impl_->mutex);
  impl_->foreground = newForeground;
  impl_->background = newBackground;
}

void TextScreen::SetForeground(int foreground) {
  std::lock_guard lock(impl_->mutex);
  impl_->foreground = ColourModulo256(foreground);
}

void TextScreen::SetBackground(int background) {
  std::lock_guard lock(impl_->mutex);
  impl_->background = ColourModulo256(background);
}

void TextScreen::SetTextWindow(int top, int bottom) {
  std::lock_guard lock(impl_->mutex);
  impl_->DrawPendingGlyph();
  if (top == 0) top = 1;
  if (bottom == 0) bottom = kScreenRows;
  if (top < 1 || top > bottom || bottom > kScreenRows) return;
  impl_->top = top;
  impl_->bottom = bottom;
  PlaceCursor(*impl_, top, 1);
  impl_->PublishWindowAndCursor();
}

void TextScreen::ClearTextWindow() {
  Operation op(*impl_);
  Impl& s = *impl_;
  FillRows(op, s.top, s.bottom);
  PlaceCursor(s, s.top, 1);
}

void TextScreen::ClearWholeScreen() {
  Operation op(*impl_);
  Impl& s = *impl_;
  FillRows(op, 1, kScreenRows);
  PlaceCursor(s, s.top, 1);
}

void TextScreen::MoveCursor(int row, int column) {
  std::lock_guard lock(impl_->mutex);
  impl_->DrawPendingGlyph();
  MoveCursorInsideWindow(*impl_, row, column);
  impl_->PublishWindowAndCursor();
}

void TextScreen::PrintAt(int row, int column, std::string_view text) {
  Operation op(*impl_);
  MoveCursorInsideWindow(*impl_, row, column);
  PrintBytes(op, text);
}

namespace {

// One byte of the window and cursor a change last stored (see Impl).
int WindowAndCursorByte(const TextScreen::Impl& s, int place) {
  return static_cast<int>((s.windowAndCursor.load(std::memory_order_acquire) >> (8 * place)) & 0xFF);
}
constexpr int kTopByte = 0, kBottomByte = 1, kRowByte = 2, kColumnByte = 3, kParkedByte = 4;

}  // namespace

// The spinner of a long import steps once per item, so its step takes no
// lock: the glyph waits in pendingGlyph, the window-and-cursor snapshot
// says where the cursor now stands, and the front-end hears of the change.
// Only a print whose outcome is plain waits so: inside the window, short of
// column 80 (no wrap, no scroll, no parking), a glyph that is no control,
// no waiting glyph elsewhere, nobody in WaitForChange. Anything else is a
// PrintAt at once.
void TextScreen::PrintGlyphAt(int row, int column, std::uint8_t glyph) {
  Impl& s = *impl_;
  // Only the program's thread changes these, so it reads them without the lock.
  const std::uint64_t place = std::uint64_t{static_cast<std::uint8_t>(row)} |
                              std::uint64_t{static_cast<std::uint8_t>(column)} << 8;
  const std::uint64_t waiting = s.pendingGlyph.load(std::memory_order_relaxed);
  const bool plain = row >= s.top && row <= s.bottom && column >= 1 && column < kScreenColumns && !IsControl(glyph) &&
                     (waiting == 0 || (waiting & 0xFFFF) == place) &&
                     s.changeWaiters.load(std::memory_order_relaxed) == 0;
  if (!plain) {
    const char text = static_cast<char>(glyph);
    PrintAt(row, column, std::string_view(&text, 1));
    return;
  }
  s.pendingGlyph.store(place | std::uint64_t{glyph} << 16 | std::uint64_t{s.foreground} << 24 |
                           std::uint64_t{s.background} << 32 | std::uint64_t{1} << 40,
                       std::memory_order_release);
  auto byte = [](int value, int at) { return std::uint64_t{static_cast<std::uint8_t>(value)} << (8 * at); };
  s.windowAndCursor.store(byte(s.top, 0) | byte(s.bottom, 1) | byte(row, 2) | byte(column + 1, 3),
                          std::memory_order_release);
  if (s.workPage != s.visiblePage) return;
  const std::function<void()>* listener = s.listenerCall.load(std::memory_order_acquire);
  if (listener && *listener) (*listener)();
}

int TextScreen::CursorRow() const {
  const bool parked = WindowAndCursorByte(*impl_, kParkedByte) != 0;
  return WindowAndCursorByte(*impl_, parked ? kBottomByte : kRowByte);
}

int TextScreen::CursorColumn() const {
  const bool parked = WindowAndCursorByte(*impl_, kParkedByte) != 0;
  return parked ? kScreenColumns : WindowAndCursorByte(*impl_, kColumnByte);
}

void TextScreen::PrintText(std::string_view text, Ending ending) {
  if (!text.empty()) {
    Operation op(*impl_);
    PrintBytes(op, text);
  }
  PrintEnding(ending);
}

void TextScreen::PrintNumber(long long number, Ending ending) {
  std::string text = std::to_string(number);
  if (number >= 0) text.insert(text.begin(), ' ');
  PrintText(text, ending);
}

void TextScreen::PrintEnding(Ending ending) {
  if (ending == Ending::Stay) return;
  Operation op(*impl_);
  if (ending == Ending::NewLine) {
    PrintBytes(op, "\r\n");
  } else {
    PrintBytes(op, NextZoneText(impl_->printColumn));
  }
}

void TextScreen::Beep() {
  Callback beep;
  {
    std::lock_guard lock(impl_->mutex);
    beep = impl_->beepHandler;
  }
  if (beep && *beep) (*beep)();
}

void TextScreen::DrawInsertionMark() {
  Operation op(*impl_);
  Impl& s = *impl_;
  Unpark(op);
  ScrollCursorIntoWindow(op);
  Cell& cell = op.WorkPage().At(s.row, s.column);
  cell.Marked = true;
  cell.MarkColour = s.foreground;
  AdvanceCursor(s);
  EndOperation(op, false);
  s.printColumn = (s.printColumn + 1) % kScreenColumns;
}

namespace {

// One field of the screen's state, read under its lock.
template <typename Field>
Field LockedRead(const TextScreen::Impl& s, Field TextScreen::Impl::*field) {
  std::lock_guard lock(s.mutex);
  return s.*field;
}

}  // namespace

int TextScreen::Foreground() const { return LockedRead(*impl_, &Impl::foreground); }
int TextScreen::Background() const { return LockedRead(*impl_, &Impl::background); }
int TextScreen::WindowTop() const { return WindowAndCursorByte(*impl_, kTopByte); }
int TextScreen::WindowBottom() const { return WindowAndCursorByte(*impl_, kBottomByte); }
int TextScreen::WorkPage() const { return LockedRead(*impl_, &Impl::workPage); }
int TextScreen::VisiblePage() const { return LockedRead(*impl_, &Impl::visiblePage); }
bool TextScreen::CursorParked() const { return WindowAndCursorByte(*impl_, kParkedByte) != 0; }

Page TextScreen::CopyPage(int page) const {
  std::lock_guard lock(impl_->mutex);
  impl_->DrawPendingGlyph();
  if (!ValidPage(page)) return Page{};
  return impl_->pages[page];
}

Page TextScreen::CopyVisiblePage() const {
  std::lock_guard lock(impl_->mutex);
  impl_->DrawPendingGlyph();
  return impl_->pages[impl_->visiblePage];
}

std::uint64_t TextScreen::ChangeCount() const {
  return impl_->changeCount.load(std::memory_order_acquire);
}

std::uint64_t TextScreen::WaitForChange(std::uint64_t seen, int timeoutMilliseconds) const {
  std::unique_lock lock(impl_->mutex);
  impl_->DrawPendingGlyph();
  ++impl_->changeWaiters;
  impl_->changed.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMilliseconds, 0)),
                          [&] { return impl_->changeCount.load(std::memory_order_acquire) != seen; });
  --impl_->changeWaiters;
  return impl_->changeCount.load(std::memory_order_acquire);
}

void TextScreen::SetChangeListener(std::function<void()> listener) {
  auto shared = std::make_shared<const std::function<void()>>(std::move(listener));
  std::lock_guard lock(impl_->mutex);
  if (impl_->listener) impl_->retiredListeners.push_back(std::move(impl_->listener));
  impl_->listener = std::move(shared);
  impl_->listenerCall.store(impl_->listener.get(), std::memory_order_release);
}

void TextScreen::SetBeepHandler(std::function<void()> handler) {
  auto shared = std::make_shared<const std::function<void()>>(std::move(handler));
  std::lock_guard lock(impl_->mutex);
  impl_->beepHandler = std::move(shared);
}

TextScreen& Screen() {
  // Released on purpose: never destroyed (see the header).
  static TextScreen& screen = *std::make_unique<TextScreen>().release();
  return screen;
}

}  // namespace kivo
