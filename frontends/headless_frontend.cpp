// The headless front-end: no display. Every byte of standard input is one
// key press, handed over by the paste feeder only when the program waits for
// a key and the queue is empty, as a person who watches the screen would
// type. When the input is
// exhausted, or the program quits, the visible page is printed as 25 lines of
// UTF-8 text.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "console/cp437.h"
#include "frontends/frontend.h"
#include "frontends/paste_feeder.h"
#include "console/text_screen.h"

namespace kivo {

namespace {

constexpr unsigned char kExtendedKeyPrefix = 255;

// Buffered reading of standard input, one byte at a time.
class InputBytes {
 public:
  // The next byte, or -1 when the input is exhausted.
  int Next() {
    if (position_ == length_ && !Refill()) return -1;
    return static_cast<unsigned char>(buffer_[position_++]);
  }

 private:
  bool Refill() {
    for (;;) {
      ssize_t got = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (got > 0) {
        position_ = 0;
        length_ = static_cast<std::size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
  }

  char buffer_[65536];
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};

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

void PrintVisiblePage() {
  std::string text = PageAsText(Screen().CopyVisiblePage());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

class HeadlessFrontend : public Frontend {
 public:
  int Run(const std::function<void()>& program) override {
    feeder_.Attach([this](PasteFeeder& feeder) { FeedOneKey(feeder); });
    // Nothing to hear without a display; the beep is only counted.
    Screen().SetBeepHandler([this] { ++beeps_; });
    int status = 0;
    try {
      program();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    feeder_.Detach();
    PrintVisiblePage();
    return status;
  }

 private:
  // Called when the program is about to wait for a key with an empty queue.
  void FeedOneKey(PasteFeeder& feeder) {
    int byte = input_.Next();
    if (byte < 0) throw ProgramEnd{0};
    if (byte == kExtendedKeyPrefix) {
      int second = input_.Next();
      if (second < 0) throw ProgramEnd{0};
      feeder.AddKey(std::string{static_cast<char>(kExtendedKeyPrefix), static_cast<char>(second)});
      return;
    }
    if (byte == '\n' || byte == '\r') byte = 13;   // either line end is Enter
    feeder.AddKey(std::string(1, static_cast<char>(byte)));
  }

  PasteFeeder feeder_;
  InputBytes input_;
  long beeps_ = 0;
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend() { return std::make_unique<HeadlessFrontend>(); }

}  // namespace kivo
