// The terminal front-end: ncursesw shows the visible page of the text screen
// in an 80x25 area of the terminal (80x24 without the page's bottom row),
// with the 16 colours and the code page 437 glyphs as Unicode, and turns the
// terminal's keys into the program's keys. A paste (the terminal's bracketed
// paste) goes through the paste feeder, so that none of it is lost.
//
// All curses calls happen on the main thread. The program runs on a thread of
// its own; it wakes the main thread through a pipe when the screen changes or
// the beep sounds, and the main thread sleeps in poll() on the terminal and
// that pipe, so an idle program uses no CPU. Drawing is batched: at most one
// frame per kFrameMilliseconds, however fast the program prints.
//
// The host (program_host.h) runs the program and handles the signals that
// end it; the main loop keeps drawing until the host says it is stopping,
// and the terminal is then restored by Finish, or by RestoreTerminal at
// exit() whatever happens. A terminal that goes away is a hangup. A crash
// (SIGSEGV, SIGABRT, ...) cannot run curses in its handler: it writes the
// reset sequences prepared at start-up and puts back the terminal modes,
// both safe in a handler, then lets the signal do what it does.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "frontends/frontend.h"
#include "frontends/paste_feeder.h"
#include "frontends/program_host.h"
#include "frontends/shown_page.h"
#include "console/keyboard.h"
#include "console/text_screen.h"

namespace kivo {
namespace {

constexpr int kFrameMilliseconds = 16;
constexpr short kNoPair = 0;
// The page's last row holds only the notice box's bottom frame, so a
// terminal one row short shows the rest of the page.
constexpr int kFewestRows = kScreenRows - 1;

// Bracketed paste: the terminal marks pasted text with these sequences,
// which curses reports as the two key codes below.
constexpr const char* kBracketedPasteOn = "\033[?2004h";
constexpr const char* kBracketedPasteOff = "\033[?2004l";
constexpr const char* kPasteStartSequence = "\033[200~";
constexpr const char* kPasteEndSequence = "\033[201~";
constexpr int kPasteStartKey = KEY_MAX + 1, kPasteEndKey = KEY_MAX + 2;

// What the signal handlers and the program thread share with the main loop.
int gWakePipe[2] = {-1, -1};
std::atomic<bool> gCursesActive{false};
std::atomic<bool> gRedrawRequested{false};
std::atomic<int> gBeepsRequested{0};
std::atomic<bool> gResized{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in a signal handler");

// The crash path's restore, prepared while curses is in force: the
// terminal's modes before curses, and the sequences that leave the
// alternate screen, reset the attributes, show the cursor and end keypad mode.
termios gShellModes{};
bool gShellModesKnown = false;
char gResetSequences[256] = {};
std::size_t gResetLength = 0;

void WakeMainThread() {
  int savedErrno = errno;
  char byte = 1;
  // The pipe does not block: when it is full the main thread is awake anyway.
  ssize_t ignored = write(gWakePipe[1], &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

// Writes a control sequence straight to the terminal.
void WriteToTerminal(const char* sequence) {
  ssize_t ignored = write(STDOUT_FILENO, sequence, std::strlen(sequence));
  (void)ignored;
}

// Puts the terminal back as it was before the front-end started. Whatever
// the front-end turns on in the terminal is turned off here; the crash path,
// which cannot call curses, writes the bytes that PrepareCrashRestore
// gathers for the same (a mode turned on by hand needs its "off" there too).
void RestoreTerminal() {
  if (gCursesActive.exchange(false)) {
    WriteToTerminal(kBracketedPasteOff);
    endwin();
  }
}

void AppendResetSequence(const char* capability) {
  const char* sequence = tigetstr(capability);
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return;
  std::size_t length = std::strlen(sequence);
  if (gResetLength + length > sizeof gResetSequences) return;
  std::memcpy(gResetSequences + gResetLength, sequence, length);
  gResetLength += length;
}

void PrepareCrashRestore() {
  for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendResetSequence(capability);
  const std::size_t length = std::strlen(kBracketedPasteOff);
  if (gResetLength + length <= sizeof gResetSequences) {
    std::memcpy(gResetSequences + gResetLength, kBracketedPasteOff, length);
    gResetLength += length;
  }
}

// A crash: the minimum that is safe in a handler to give the terminal back,
// then the signal does what it does.
void OnCrashSignal(int signal) {
  if (gCursesActive) {
    ssize_t ignored = write(STDOUT_FILENO, gResetSequences, gResetLength);
    (void)ignored;
    if (gShellModesKnown) tcsetattr(STDIN_FILENO, TCSADRAIN, &gShellModes);
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// The main loop asks the terminal for its new size (ResizeToTerminal).
void OnResizeSignal(int) {
  gResized = true;
  WakeMainThread();
}

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnResizeSignal;
  sigaction(SIGWINCH, &action, nullptr);   // in place of curses' own handler
  action.sa_flags = 0;
  action.sa_handler = OnCrashSignal;
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(s, &action, nullptr);
  std::atexit(RestoreTerminal);
}

// Index i of the text palette as a curses colour number (curses counts red
// before blue).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The box-drawing range in a terminal that cannot show Unicode, as single
// lines from the terminal's line-drawing set.
const cchar_t* LineDrawingFor(std::uint8_t byte) {
  switch (Cp437ToUnicode(byte)) {
    case 0x2500: case 0x2550: return WACS_HLINE;
    case 0x2502: case 0x2551: return WACS_VLINE;
    case 0x250C: case 0x2554: case 0x2552: case 0x2553: return WACS_ULCORNER;
    case 0x2510: case 0x2557: case 0x2555: case 0x2556: return WACS_URCORNER;
    case 0x2514: case 0x255A: case 0x2558: case 0x2559: return WACS_LLCORNER;
    case 0x2518: case 0x255D: case 0x255B: case 0x255C: return WACS_LRCORNER;
    case 0x251C: case 0x2560: case 0x255E: case 0x255F: return WACS_LTEE;
    case 0x2524: case 0x2563: case 0x2561: case 0x2562: return WACS_RTEE;
    case 0x252C: case 0x2566: case 0x2564: case 0x2565: return WACS_TTEE;
    case 0x2534: case 0x2569: case 0x2567: case 0x2568: return WACS_BTEE;
    case 0x253C: case 0x256C: case 0x256A: case 0x256B: return WACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return WACS_CKBOARD;
    case 0x2588: return WACS_BLOCK;
    default: return nullptr;
  }
}

class TerminalFrontend final : public Frontend {
 public:
  explicit TerminalFrontend(bool unicode) : unicode_(unicode) {
    for (auto& row : pairs_) for (short& pair : row) pair = -1;
    colourCount_ = has_colors() ? (COLORS >= 16 ? 16 : 8) : 0;
  }
  ~TerminalFrontend() override { RestoreTerminal(); }

  void PageChanged() override {
    if (!gRedrawRequested.exchange(true)) WakeMainThread();
  }
  void RingBell() override {
    ++gBeepsRequested;
    WakeMainThread();
  }
  void Wake() override { WakeMainThread(); }

  void RunLoop(ProgramHost& host) override {
    host_ = &host;
    MainLoop();
  }

  void Finish(int, const std::string&) override {
    if (gCursesActive && !terminalGone_) curs_set(1);
    RestoreTerminal();
  }

 private:
  // Draws and takes keys until the host stops: the program has ended, or
  // its end is forced. Drawing goes on while an end is under way.
  void MainLoop() {
    using Clock = std::chrono::steady_clock;
    Layout();
    auto lastFrame = Clock::now() - std::chrono::seconds(1);
    while (!host_->Stopping()) {
      int timeout = -1;
      if (gRedrawRequested && !terminalGone_) {
        auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastFrame);
        timeout = since.count() >= kFrameMilliseconds ? 0 : kFrameMilliseconds - static_cast<int>(since.count());
      }
      // A terminal that went away is watched no more: it would report its end for ever.
      pollfd fds[2] = {{gWakePipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      int ready = poll(fds, terminalGone_ ? 1 : 2, timeout);
      if (ready < 0 && errno != EINTR) break;
      if (ready > 0 && (fds[0].revents & POLLIN)) DrainWakePipe();
      if (ready > 0 && !terminalGone_ && fds[1].revents != 0 && TerminalGone(fds[1].revents)) {
        terminalGone_ = true;
        host_->HangUp();
        continue;
      }
      if (terminalGone_) continue;
      if (gResized.exchange(false)) ResizeToTerminal();
      if (ready > 0 && (fds[1].revents & POLLIN)) ReadKeys();
      if (gBeepsRequested.exchange(0) > 0) beep();
      auto now = Clock::now();
      if (gRedrawRequested && now - lastFrame >= std::chrono::milliseconds(kFrameMilliseconds)) {
        gRedrawRequested = false;
        Draw();
        lastFrame = now;
      }
    }
  }

  // Curses learns the new size from the terminal; KEY_RESIZE, which may
  // follow from get_wch, lays the page out again too.
  void ResizeToTerminal() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    Layout();
  }

  static void DrainWakePipe() {
    char buffer[64];
    while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
    }
  }

  // The terminal has hung up, or is readable yet holds nothing (its end).
  static bool TerminalGone(short events) {
    if (events & (POLLHUP | POLLERR | POLLNVAL)) return true;
    int waiting = 0;
    return (events & POLLIN) && ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0;
  }

  // Takes every key waiting (get_wch does not block: nodelay). What a paste
  // brought so far goes to the feeder at once, except a carriage return
  // that a line feed may still follow.
  void ReadKeys() {
    wint_t key;
    int kind;
    while ((kind = get_wch(&key)) != ERR) {
      if (pasting_) {
        TakePasted(kind, key);
      } else if (kind == KEY_CODE_YES) {
        HandleKeyCode(key);
      } else {
        HandleCharacter(key);
      }
    }
    if (pasting_) HandOverPasted(false);
  }

  // Inside a paste, everything up to its end mark is text.
  void TakePasted(int kind, wint_t key) {
    if (kind != KEY_CODE_YES) {
      pasted_ += static_cast<char32_t>(key);
    } else if (key == static_cast<wint_t>(kPasteEndKey)) {
      pasting_ = false;
      HandOverPasted(true);
    } else if (key == KEY_ENTER) {
      pasted_ += U'\r';
    } else if (key == KEY_RESIZE) {
      Layout();
    }
  }

  void HandOverPasted(bool all) {
    std::u32string_view text = pasted_;
    if (!all && !text.empty() && text.back() == U'\r') text.remove_suffix(1);
    if (tooSmall_) held_.push_back({{}, std::u32string(text)});
    else host_->Feeder().Paste(text);
    pasted_.erase(0, text.size());
  }

  // A typed key goes to the program, unless the terminal is too small to
  // show what it does: then it is held until the page is shown again.
  void TakeTyped(std::string key) {
    if (tooSmall_) held_.push_back({std::move(key), {}});
    else host_->Feeder().Type(std::move(key));
  }

  // The keys and pastes held while the terminal was too small, in order.
  // The person typed them at their own pace, not as a burst, so none is
  // dropped: the program takes them one by one.
  void ReleaseHeld() {
    for (HeldInput& input : held_) {
      if (input.Key.empty()) host_->Feeder().Paste(input.Pasted);
      else host_->Feeder().AddKey(std::move(input.Key));
    }
    held_.clear();
  }

  void HandleKeyCode(wint_t code) {
    std::string key;
    switch (code) {
      case KEY_RESIZE: Layout(); return;
      case kPasteStartKey: pasting_ = true; return;
      case kPasteEndKey: return;
      case KEY_ENTER: key = "\r"; break;
      case KEY_BACKSPACE: key = "\b"; break;
      case KEY_UP: key = keys::Extended(keys::kUp); break;
      case KEY_DOWN: key = keys::Extended(keys::kDown); break;
      case KEY_LEFT: key = keys::Extended(keys::kLeft); break;
      case KEY_RIGHT: key = keys::Extended(keys::kRight); break;
      case KEY_IC: key = keys::Extended(keys::kInsert); break;
      case KEY_DC: key = keys::Extended(keys::kDelete); break;
      case KEY_HOME: case KEY_FIND: key = keys::Extended(keys::kHome); break;
      case KEY_END: case KEY_SELECT: key = keys::Extended(keys::kEnd); break;
      case KEY_PPAGE: key = keys::Extended(keys::kPageUp); break;
      case KEY_NPAGE: key = keys::Extended(keys::kPageDown); break;
      default:
        if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10))) {
          key = keys::Extended(static_cast<char>(keys::kF1 + (code - KEY_F(1))));
        }
        break;
    }
    if (!key.empty()) TakeTyped(std::move(key));
  }

  // A character as typed: the controls the editor knows, ASCII as itself,
  // and anything else as its code page 437 byte when it has one.
  void HandleCharacter(wint_t character) {
    std::string key;
    if (character == '\r' || character == '\n') key = "\r";
    else if (character == 127 || character == 8) key = "\b";
    else if (character > 0 && character < 0x7F) key = std::string(1, static_cast<char>(character));
    else if (auto byte = UnicodeToCp437(static_cast<char32_t>(character)); byte && *byte != 0)
      key = std::string(1, static_cast<char>(*byte));
    if (!key.empty()) TakeTyped(std::move(key));
  }

  // Called at start and after every resize: the page is centred in the
  // terminal (one row short, without its bottom row), or a message asks for
  // a larger terminal, and keys are held until it is larger.
  void Layout() {
    erase();
    tooSmall_ = LINES < kFewestRows || COLS < kScreenColumns;
    if (tooSmall_) {
      ShowTooSmall();
      return;
    }
    shownRows_ = LINES < kScreenRows ? kFewestRows : kScreenRows;
    top_ = (LINES - shownRows_) / 2;
    left_ = (COLS - kScreenColumns) / 2;
    shown_.Forget();   // erased
    Draw();
    ReleaseHeld();
  }

  void ShowTooSmall() {
    curs_set(0);
    attrset(A_NORMAL);
    char size[64];
    std::snprintf(size, sizeof size, "This terminal is %dx%d.", COLS, LINES);
    const char* lines[] = {"Kivotalk needs a terminal of", "at least 80x24 characters.", size,
                           "Please make it larger."};
    int first = LINES > 4 ? (LINES - 4) / 2 : 0;
    for (int i = 0; i < 4 && first + i < LINES; ++i) {
      int length = static_cast<int>(std::strlen(lines[i]));
      mvaddnstr(first + i, COLS > length ? (COLS - length) / 2 : 0, lines[i], COLS);
    }
    refresh();
  }

  // Writes the cells that changed since the last frame and puts the
  // terminal's cursor on the insertion mark.
  void Draw() {
    if (tooSmall_) return;
    Page page = Screen().CopyVisiblePage();
    shown_.Update(page, [this](const Cell& cell, int row, int column) {
      cchar_t shown = CellCharacter(cell);
      mvadd_wch(top_ + row - 1, left_ + column - 1, &shown);   // ERR only in the bottom-right corner, drawn anyway
    }, shownRows_);
    int markRow = -1, markColumn = -1;
    for (int row = 1; row <= shownRows_; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (page.At(row, column).Marked) markRow = row, markColumn = column;
      }
    }
    if (markRow > 0) {
      move(top_ + markRow - 1, left_ + markColumn - 1);
      curs_set(1);
    } else {
      curs_set(0);
    }
    refresh();
  }

  cchar_t CellCharacter(const Cell& cell) {
    attr_t attributes = A_NORMAL;
    short pair = ColourPair(cell.Foreground % 16, cell.Background % 16, attributes);
    wchar_t text[2] = {L' ', L'\0'};
    cchar_t result{};
    if (unicode_) {
      char32_t cp = Cp437ToUnicode(cell.Glyph);
      if (cp >= 0x20 && cp != 0x7F) text[0] = static_cast<wchar_t>(cp);
      if (wcwidth(text[0]) != 1) text[0] = L'?';
    } else if (cell.Glyph >= 0x20 && cell.Glyph < 0x7F) {
      text[0] = static_cast<wchar_t>(cell.Glyph);
    } else if (const cchar_t* line = LineDrawingFor(cell.Glyph)) {
      attr_t lineAttributes;
      short ignored;
      getcchar(line, text, &lineAttributes, &ignored, nullptr);
      attributes |= lineAttributes;
    } else if (cell.Glyph != 0) {
      text[0] = L'?';
    }
    setcchar(&result, text, attributes, pair, nullptr);
    return result;
  }

  // The colour pair for a text palette foreground and background; in a
  // terminal of 8 colours a bright foreground is drawn bold and a bright
  // background as its dark twin.
  short ColourPair(int foreground, int background, attr_t& attributes) {
    if (colourCount_ == 0) {
      if (background > foreground) attributes |= A_REVERSE;
      return kNoPair;
    }
    short fg = kCursesColour[foreground % 8], bg = kCursesColour[background % 8];
    if (colourCount_ == 16) {
      fg = static_cast<short>(fg + (foreground >= 8 ? 8 : 0));
      bg = static_cast<short>(bg + (background >= 8 ? 8 : 0));
    } else if (foreground >= 8) {
      attributes |= A_BOLD;
    }
    short& pair = pairs_[fg][bg];
    if (pair < 0) {
      if (nextPair_ < COLOR_PAIRS && nextPair_ < 0x7FFF && init_pair(nextPair_, fg, bg) == OK) {
        pair = nextPair_++;
      } else {
        pair = kNoPair;
      }
    }
    return pair;
  }

  bool unicode_;
  int colourCount_ = 0;
  short pairs_[16][16];
  short nextPair_ = 1;
  bool tooSmall_ = false;
  int shownRows_ = kScreenRows;
  int top_ = 0, left_ = 0;
  ProgramHost* host_ = nullptr;
  bool pasting_ = false;
  std::u32string pasted_;
  // A held key, or (when `Key` is empty) held pasted text.
  struct HeldInput {
    std::string Key;
    std::u32string Pasted;
  };
  std::vector<HeldInput> held_;
  ShownPage shown_;   // what the terminal shows
  bool terminalGone_ = false;
};

// Why this process cannot draw in a terminal, or empty when it can: it
// needs a terminal on both standard input and output, of a type that can
// place the cursor.
std::string WhyNoTerminal() {
  const bool input = isatty(STDIN_FILENO) != 0, output = isatty(STDOUT_FILENO) != 0;
  if (!input && !output) return "neither standard input nor standard output is a terminal";
  if (!input) return "standard input is not a terminal";
  if (!output) return "standard output is not a terminal";
  const char* term = std::getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  if (std::strcmp(term, "dumb") == 0) return "TERM is \"dumb\", a terminal that cannot place the cursor";
  return {};
}

}  // namespace

std::unique_ptr<Frontend> MakeTerminalFrontend(std::string& whyNot) {
  whyNot = WhyNoTerminal();
  if (!whyNot.empty()) return nullptr;
  std::setlocale(LC_ALL, "");
  bool unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  gShellModesKnown = tcgetattr(STDIN_FILENO, &gShellModes) == 0;
  if (pipe(gWakePipe) != 0) {
    whyNot = std::strerror(errno);
    return nullptr;
  }
  for (int fd : gWakePipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  set_escdelay(25);   // Escape alone is a key: wait only briefly for a sequence after it
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    for (int& fd : gWakePipe) close(fd), fd = -1;
    whyNot = "the terminal type \"" + std::string(std::getenv("TERM")) + "\" (TERM) is not known here";
    return nullptr;
  }
  set_term(screen);
  gCursesActive = true;
  PrepareCrashRestore();
  InstallSignalHandlers();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  if (has_colors()) start_color();
  curs_set(0);
  define_key(kPasteStartSequence, kPasteStartKey);
  define_key(kPasteEndSequence, kPasteEndKey);
  WriteToTerminal(kBracketedPasteOn);
  return std::make_unique<TerminalFrontend>(unicode);
}

}  // namespace kivo
