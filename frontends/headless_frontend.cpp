// The headless front-end: no display. Every byte of standard input is one
// key press, handed over by the paste feeder only when the program waits for
// a key and the queue is empty, as a person who watches the screen would
// type. When the input is
// exhausted, or the program quits, the visible page is printed as 25 lines of
// UTF-8 text.
//
// An end signal ends the program through its own path (see program_host.h),
// even while it waits for input that has not come yet: Wake ends that wait.
// The page is printed then too.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include "frontends/frontend.h"
#include "engine/program_end.h"
#include "frontends/page_text.h"
#include "frontends/paste_feeder.h"
#include "frontends/program_host.h"
#include "console/text_screen.h"

namespace kivo {

namespace {

constexpr unsigned char kExtendedKeyPrefix = 255;
constexpr int kEndOfInput = -1;
constexpr int kWokenUp = -2;

// Buffered reading of standard input, one byte at a time. A byte written to
// the wake pipe ends a wait for input that has not come yet.
class InputBytes {
 public:
  InputBytes() {
    if (pipe(wake_) == 0) {
      for (int fd : wake_) fcntl(fd, F_SETFD, FD_CLOEXEC);
      fcntl(wake_[1], F_SETFL, fcntl(wake_[1], F_GETFL) | O_NONBLOCK);
    }
  }
  ~InputBytes() {
    for (int fd : wake_) if (fd >= 0) close(fd);
  }
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // The next byte, kEndOfInput when the input is exhausted, or kWokenUp.
  int Next() {
    if (position_ == length_) {
      if (int refill = Refill(); refill != 1) return refill;
    }
    return static_cast<unsigned char>(buffer_[position_++]);
  }

  // From any thread: ends a Next() that waits.
  void WakeUp() {
    char byte = 1;
    ssize_t ignored = write(wake_[1], &byte, 1);
    (void)ignored;
  }

 private:
  // 1 when bytes came, else what Next() returns.
  int Refill() {
    for (;;) {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      int ready = poll(fds, wake_[0] >= 0 ? 2 : 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready > 0 && (fds[1].revents & POLLIN)) return kWokenUp;
      ssize_t got = read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (got > 0) {
        position_ = 0;
        length_ = static_cast<std::size_t>(got);
        return 1;
      }
      if (got < 0 && errno == EINTR) continue;
      return kEndOfInput;
    }
  }

  int wake_[2] = {-1, -1};

  char buffer_[65536];
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};

void PrintVisiblePage() {
  std::string text = PageAsText(Screen().CopyVisiblePage());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

class HeadlessFrontend : public Frontend {
 public:
  void PageChanged() override {}
  // Nothing to hear without a display; the beep is only counted.
  void RingBell() override { ++beeps_; }
  void Wake() override { input_.WakeUp(); }
  // The keys come from the program's own thread (Refill): nothing to watch here.
  void RunLoop(ProgramHost& host) override { host.WaitUntilStopping(); }
  void Finish(int, const std::string&) override { PrintVisiblePage(); }
  PasteFeeder::Refill Refill() override {
    return [this](PasteFeeder& feeder) { FeedOneKey(feeder); };
  }

 private:
  // Called when the program is about to wait for a key with an empty queue.
  // Woken up without a key, the wait goes on to find the keyboard interrupted.
  void FeedOneKey(PasteFeeder& feeder) {
    int byte = input_.Next();
    if (byte == kWokenUp) return;
    if (byte == kEndOfInput) throw ProgramEnd{0};
    if (byte == kExtendedKeyPrefix) {
      int second = input_.Next();
      if (second == kWokenUp) return;
      if (second == kEndOfInput) throw ProgramEnd{0};
      feeder.AddKey(std::string{static_cast<char>(kExtendedKeyPrefix), static_cast<char>(second)});
      return;
    }
    if (byte == '\n' || byte == '\r') byte = 13;   // either line end is Enter
    feeder.AddKey(std::string(1, static_cast<char>(byte)));
  }

  InputBytes input_;
  std::atomic<long> beeps_{0};
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend() { return std::make_unique<HeadlessFrontend>(); }

}  // namespace kivo
