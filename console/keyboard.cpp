#include "console/keyboard.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstdlib>
#include <string_view>

#include "console/numbers.h"
#include "console/text_screen.h"

namespace kivo {

// ---------------------------------------------------------------------------
// The key queue

struct KeyQueue::State {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string slots[kSlots];
  int head = 0, tail = 0;
  bool keyArrived = false;
  // Set and cleared under the lock, so that a wait cannot miss it; read
  // without it by ThrowIfInterrupted, which an import calls for every item.
  std::atomic<bool> interrupted{false};
  std::function<void()> starve;
  std::function<void()> wait;

  // Waits until `ready` holds (checked under the lock) and returns with the
  // lock held. Before each block the starve handler gets its chance to
  // supply a key, without the lock held; a wait function, when installed,
  // takes the place of the block. An interruption ends the wait by throwing.
  template <typename Ready>
  std::unique_lock<std::mutex> WaitFor(Ready ready) {
    std::unique_lock lock(mutex);
    while (!ready()) {
      if (interrupted) throw KeyboardInterrupt{};
      if (CallUnlocked(lock, starve)) {
        if (ready()) break;
        if (interrupted) throw KeyboardInterrupt{};
      }
      if (!CallUnlocked(lock, wait)) arrived.wait(lock);
    }
    return lock;
  }

  // The oldest key, or "", with the key-arrived flag cleared; the lock held.
  std::string TakeOldest() {
    keyArrived = false;
    if (head == tail) return {};
    std::string key = std::move(slots[head]);
    slots[head].clear();
    head = (head + 1) % kSlots;
    return key;
  }

  // Calls a copy of `function`, when one is installed, with the lock
  // released (it may push keys); false when none is installed.
  static bool CallUnlocked(std::unique_lock<std::mutex>& lock, const std::function<void()>& function) {
    std::function<void()> call = function;
    if (!call) return false;
    lock.unlock();
    call();
    lock.lock();
    return true;
  }
};

KeyQueue::KeyQueue() : state_(std::make_unique<State>()) {}
KeyQueue::~KeyQueue() = default;

void KeyQueue::Push(const std::string& key) {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    // One slot always stays free, so that head == tail means empty.
    if ((s.tail + 1) % kSlots == s.head) s.head = (s.head + 1) % kSlots;
    s.slots[s.tail] = key;
    s.tail = (s.tail + 1) % kSlots;
    s.keyArrived = true;
  }
  s.arrived.notify_all();
}

std::string KeyQueue::ReadKey() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  return s.TakeOldest();
}

std::string KeyQueue::WaitAndReadKey() {
  State& s = *state_;
  auto lock = s.WaitFor([&s] { return s.head != s.tail; });
  return s.TakeOldest();
}

void KeyQueue::WaitKey() {
  State& s = *state_;
  auto lock = s.WaitFor([&s] { return s.keyArrived; });
  s.keyArrived = false;
}

void KeyQueue::WaitUntilQueued() {
  State& s = *state_;
  s.WaitFor([&s] { return s.head != s.tail; });
}

void KeyQueue::Interrupt() {
  {
    std::lock_guard lock(state_->mutex);
    state_->interrupted = true;
  }
  state_->arrived.notify_all();
}

bool KeyQueue::Interrupted() const { return state_->interrupted.load(std::memory_order_acquire); }

void KeyQueue::ThrowIfInterrupted() const {
  if (Interrupted()) throw KeyboardInterrupt{};
}

bool KeyQueue::Empty() const {
  std::lock_guard lock(state_->mutex);
  return state_->head == state_->tail;
}

int KeyQueue::Size() const {
  std::lock_guard lock(state_->mutex);
  return (state_->tail - state_->head + kSlots) % kSlots;
}

void KeyQueue::Reset() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  for (std::string& slot : s.slots) slot.clear();
  s.head = s.tail = 0;
  s.keyArrived = false;
  s.interrupted = false;
}

void KeyQueue::SetStarveHandler(std::function<void()> handler) {
  std::lock_guard lock(state_->mutex);
  state_->starve = std::move(handler);
}

void KeyQueue::SetWaitFunction(std::function<void()> wait) {
  std::lock_guard lock(state_->mutex);
  state_->wait = std::move(wait);
}

KeyQueue& Keys() {
  // Released on purpose: never destroyed, so that a front-end's thread may
  // still push while the process ends.
  static KeyQueue& keyboard = *std::make_unique<KeyQueue>().release();
  return keyboard;
}

// ---------------------------------------------------------------------------
// The line editor

namespace {

// Keys as the editor sees them: a byte, or 256 * letter + 255 for an
// extended key.
constexpr int ExtendedCode(char letter) { return 256 * static_cast<unsigned char>(letter) + 255; }
constexpr int kBackspace = 8, kTab = 9, kLineFeed = 10, kEnter = 13, kEscape = 27;

int KeyCode(const std::string& key) {
  if (key.size() == 2 && static_cast<unsigned char>(key[0]) == 255) return ExtendedCode(key[1]);
  if (key.size() == 1) return static_cast<unsigned char>(key[0]);
  return -1;
}

// The line being edited and where it stands on the screen. Position p of
// the line (0 = its first character) lies in row startRow + (startColumn - 1
// + p) / 80. startRow goes up as the window scrolls and may lie far above
// the window for a line longer than the window; only rows inside the window
// are ever drawn.
struct LineEditor {
  TextScreen& screen;
  std::string line;
  long long pos = 0;
  long long startRow = 1;
  int startColumn = 1;

  long long Length() const { return static_cast<long long>(line.size()); }
  long long RowOf(long long p) const { return startRow + (startColumn - 1 + p) / kScreenColumns; }
  int ColumnOf(long long p) const { return static_cast<int>((startColumn - 1 + p) % kScreenColumns) + 1; }
  // The first position of a screen row (at or after the line's start).
  long long FirstPositionOfRow(long long row) const {
    if (row <= startRow) return 0;
    return (row - startRow) * kScreenColumns - (startColumn - 1);
  }
  char CharAt(long long p) const { return p < Length() ? line[static_cast<std::size_t>(p)] : ' '; }

  // Draws positions [from, to) (blanks past the end of the line) without
  // scrolling: positions above the window or below rows `lastRow` are left
  // out. A position at or after the end draws a blank.
  void Draw(long long from, long long to, long long lastRow) {
    from = std::max(from, FirstPositionOfRow(screen.WindowTop()));
    to = std::min(to, FirstPositionOfRow(lastRow + 1));
    const long long firstRow = RowOf(from);
    if (from >= to || firstRow < screen.WindowTop() || firstRow > screen.WindowBottom()) return;
    std::string text;
    text.reserve(static_cast<std::size_t>(to - from));
    for (long long p = from; p < to; ++p) text += CharAt(p);
    screen.PrintAt(static_cast<int>(firstRow), ColumnOf(from), text);
  }
  void DrawInWindow(long long from, long long to) { Draw(from, to, screen.WindowBottom()); }

  // Brings the insertion point into the window: below it the window scrolls
  // up as printing would; above it (a line longer than the window) the line
  // is drawn again further down.
  void KeepInsertionPointInWindow() {
    const int top = screen.WindowTop();
    const int bottom = screen.WindowBottom();
    const long long row = RowOf(pos);
    if (row > bottom) {
      const long long rows = row - bottom;
      screen.MoveCursor(bottom, 1);
      screen.PrintText(std::string(static_cast<std::size_t>(std::min<long long>(rows, bottom - top + 1)), '\n'));
      startRow -= rows;
      DrawInWindow(FirstPositionOfRow(std::max<long long>(top, bottom - rows + 1)), Length());
    } else if (row < top) {
      startRow += top - row;
      // The line now starts on the top row or above; what its first row held
      // left of the line is gone with the scrolled-off prompt.
      if (startRow == top && startColumn > 1) {
        screen.MoveCursor(top, 1);
        screen.PrintText(std::string(static_cast<std::size_t>(startColumn - 1), ' '));
      }
      DrawInWindow(0, Length());
    }
  }

  void MarkInsertionPoint() {
    screen.MoveCursor(static_cast<int>(RowOf(pos)), ColumnOf(pos));
    screen.DrawInsertionMark();
  }
  void RemoveMark() { DrawInWindow(pos, pos + 1); }

  // Inserts text at pos and redraws the rest of the line. The redraw may
  // scroll the window as printing does, but never so far that the new
  // insertion point would leave it.
  void Insert(const std::string& text) {
    const long long from = pos;
    line.insert(static_cast<std::size_t>(pos), text);
    pos += static_cast<long long>(text.size());
    const int top = screen.WindowTop();
    const int bottom = screen.WindowBottom();
    const long long lastRow = std::max<long long>(bottom, RowOf(pos) + (bottom - top));
    const long long lastDrawn = std::min(Length(), FirstPositionOfRow(lastRow + 1)) - 1;
    Draw(from, Length(), lastRow);
    if (lastDrawn >= from && RowOf(lastDrawn) > bottom) startRow -= RowOf(lastDrawn) - bottom;
    KeepInsertionPointInWindow();
  }

  // Deletes the character at pos; the rest moves one place left and a blank
  // covers the old last character.
  void DeleteAtPos() {
    line.erase(static_cast<std::size_t>(pos), 1);
    DrawInWindow(pos, Length() + 1);
  }

  void MoveTo(long long newPos) {
    pos = newPos;
    KeepInsertionPointInWindow();
  }

  void Escape() {
    const long long oldLength = Length();
    line.clear();
    DrawInWindow(0, oldLength);
    MoveTo(0);
  }

  // Returns true when the key ends the edit.
  bool Apply(int key) {
    if (key >= 32 && key <= 255) {
      Insert(std::string(1, static_cast<char>(key)));
    } else if (key == kTab) {
      Insert(std::string(static_cast<std::size_t>(8 - pos % 8), ' '));
    } else if (key == kBackspace) {
      if (pos > 0) {
        MoveTo(pos - 1);
        DeleteAtPos();
      }
    } else if (key == ExtendedCode(keys::kDelete)) {
      if (pos < Length()) {
        DeleteAtPos();
      } else {
        screen.Beep();
      }
    } else if (key == kEscape) {
      Escape();
    } else if (key == ExtendedCode(keys::kLeft)) {
      if (pos > 0) MoveTo(pos - 1);
    } else if (key == ExtendedCode(keys::kRight)) {
      if (pos < Length()) MoveTo(pos + 1);
    } else if (key == ExtendedCode(keys::kHome)) {
      MoveTo(0);
    } else if (key == ExtendedCode(keys::kEnd)) {
      MoveTo(Length());
    } else if (key == ExtendedCode(keys::kUp)) {
      if (pos >= kScreenColumns) MoveTo(pos - kScreenColumns);
    } else if (key == ExtendedCode(keys::kDown)) {
      if (pos + kScreenColumns <= Length()) MoveTo(pos + kScreenColumns);
    } else if (key == kEnter || key == kLineFeed) {
      return true;
    }
    return false;
  }
};

int NextKey() {
  for (;;) {
    const std::string key = Keys().WaitAndReadKey();
    if (!key.empty()) return KeyCode(key);
  }
}

}  // namespace

std::string ReadLine(const std::string& prompt) {
  TextScreen& screen = Screen();
  // A parked cursor first goes to the next row; printing a carriage return
  // does exactly that and nothing more.
  if (screen.CursorParked()) screen.PrintText("\r");
  screen.PrintText(prompt);
  screen.PrintText("? ");
  if (screen.CursorParked()) screen.PrintText("\r");

  LineEditor editor{screen, {}, 0, screen.CursorRow(), screen.CursorColumn()};
  for (;;) {
    editor.MarkInsertionPoint();
    const int key = NextKey();
    editor.RemoveMark();
    if (editor.Apply(key)) break;
  }
  editor.MoveTo(editor.Length());
  screen.MoveCursor(static_cast<int>(editor.RowOf(editor.pos)), editor.ColumnOf(editor.pos));
  screen.PrintEnding(Ending::NewLine);
  return editor.line;
}

// ---------------------------------------------------------------------------
// Numbers typed as text

namespace {

// The first item of a line: leading blanks and tabs skipped, up to the first
// comma outside double quotes.
std::string_view FirstItem(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  bool quoted = false;
  std::size_t end = start;
  for (; end < line.size(); ++end) {
    if (line[end] == '"') quoted = !quoted;
    if (line[end] == ',' && !quoted) break;
  }
  return line.substr(start, end - start);
}

}  // namespace

long long LineToNumber(const std::string& line) { return TypedItemNumber(FirstItem(line)); }

long long ReadNumber(const std::string& prompt) { return LineToNumber(ReadLine(prompt)); }

}  // namespace kivo
