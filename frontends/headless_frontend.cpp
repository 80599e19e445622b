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

#include <cstdio>
#include <string>

#include "frontends/frontend.h"
#include "engine/program_end.h"
#include "frontends/input_bytes.h"
#include "frontends/page_text.h"
#include "frontends/paste_feeder.h"
#include "frontends/program_host.h"
#include "console/text_screen.h"

namespace kivo {

namespace {

constexpr unsigned char kExtendedKeyPrefix = 255;
constexpr int kEndOfInput = InputBytes::kEndOfInput;
constexpr int kWokenUp = InputBytes::kWokenUp;
void PrintVisiblePage() {
  std::string text = PageAsText(Screen().CopyVisiblePage());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

class HeadlessFrontend : public Frontend {
 public:
  void PageChanged() override {}
  // Nothing to hear without a display.
  void RingBell() override {}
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
};

}  // namespace

std::unique_ptr<Frontend> MakeHeadlessFrontend() { return std::make_unique<HeadlessFrontend>(); }

}  // namespace kivo
