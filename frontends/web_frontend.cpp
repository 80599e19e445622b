// The web front-end: the program compiled to WebAssembly, shown in a page.
//
// A page has one thread, so the program runs on it and gives it back
// whenever it waits for a key: the key queue's wait function sleeps through
// Asyncify until the page reports a key. The page's script (web/page.js)
// draws the frames this file paints, keeps the text copy of the screen for
// screen readers, turns keyboard events and pastes into typed keys, and plays
// the beep.
//
// Typed keys go to the key queue as in the window front-end; a paste goes
// through the paste feeder, which hands it over key by key as the program
// takes them, so that it arrives whole. The host (program_host.h) runs the
// program on the page's thread and connects all this.
//
// The page keeps calling in after the program has ended (a key, a paste, a
// frame): the front-end lives as long as the page and ignores keys then.
#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "console/utf8.h"
#include "engine/conversation_events.h"
#include "engine/program_end.h"
#include "frontends/cell_painter.h"
#include "frontends/font/font.h"
#include "frontends/frontend.h"
#include "frontends/page_text.h"
#include "frontends/paste_feeder.h"
#include "frontends/program_host.h"
#include "frontends/shown_page.h"
#include "frontends/web/word_map_export.h"

// Calls into the page's script.
EM_JS(void, kivo_page_request_frame, (), { KivoPage.requestFrame(); });
EM_JS(void, kivo_page_beep, (), { KivoPage.beep(); });
EM_JS(void, kivo_page_program_ended, (int status, const char* errorText),
      { KivoPage.programEnded(status, UTF8ToString(errorText)); });
// What happens in the conversation, for the page's announcements: the kind
// of event and its text in UTF-8.
EM_JS(void, kivo_page_conversation_event, (const char* kind, const char* text),
      { KivoPage.conversationEvent(UTF8ToString(kind), UTF8ToString(text)); });
// Gives the page its thread back until a key may have arrived; files
// written since the last wait are copied to the browser's storage meanwhile.
EM_ASYNC_JS(void, kivo_page_wait_for_key, (), { await KivoPage.keyArrival(); });

namespace kivo {
namespace {

// While the program works without waiting for a key (a long import, the
// pacing of a load), it lets the page draw and take keys this often.
constexpr double kYieldMilliseconds = 50;
// Screen changes between two looks at the clock: even an import's fastest
// items (about a microsecond each) bring a look well within the interval.
constexpr int kChangesPerClockLook = 64;

// The palette as the page's RGBA pixels: red, green, blue and opaque alpha
// bytes in this order in memory.
PixelColours RgbaColours() {
  PixelColours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t rgb = kPalette[i];
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                   static_cast<std::uint8_t>(rgb), 255};
    std::memcpy(&colours[i], bytes, sizeof bytes);
  }
  return colours;
}

// Tells the page what happens in the conversation, so that its live region
// announces each new line once and a tap knows when a key is awaited.
class PageEvents final : public ConversationEvents {
 public:
  void PromptShown() override { Tell("prompt", ""); }
  void LineTaken(const std::string& line) override { Tell("line", line); }
  void ReplyMade(const std::string& text) override { Tell("reply", text); }
  void NoticeShown(const std::string& text, Notice) override { Tell("notice", text); }
  void WaitingForKey(KeyWait) override { Tell("key", ""); }

 private:
  static void Tell(const char* kind, const std::string& cp437) {
    kivo_page_conversation_event(kind, ShownAsUtf8(cp437).c_str());
  }
};

class WebFrontend final : public Frontend {
 public:
  // An import changes the screen once per item (its spinner), so calls into
  // the page's script are kept few: one frame request until the frame is
  // painted, and a look at the clock every so many changes.
  void PageChanged() override {
    if (!frameRequested_) {
      frameRequested_ = true;
      kivo_page_request_frame();
    }
    if (++changesSinceClock_ < kChangesPerClockLook) return;
    changesSinceClock_ = 0;
    const double now = emscripten_get_now();
    if (now - lastYield_ >= kYieldMilliseconds) {
      lastYield_ = now;
      emscripten_sleep(0);
    }
  }
  void RingBell() override { kivo_page_beep(); }
  void Wake() override {}
  void RunLoop(ProgramHost&) override {}   // the program runs on the page's thread
  ConversationEvents* Listener() override { return &events_; }

  void Finish(int status, const std::string& errorText) override {
    Keys().SetWaitFunction(nullptr);
    kivo_page_request_frame();
    kivo_page_program_ended(status, errorText.c_str());
  }

  // Runs the program afresh each time (the page's "Start again").
  int Run() {
    Keys().SetWaitFunction([] { kivo_page_wait_for_key(); });
    ProgramRun run{StartOptions{}};
    const ShownInWordMap map(run.Vocabulary().WordTable, run.Vocabulary().QuestionWordTable);
    host_ = std::make_unique<ProgramHost>();
    run_ = &run;
    const int status = host_->RunOnThisThread(*this, run);
    run_ = nullptr;
    return status;
  }

  // Where the page's keys and pastes go; null unless the program runs.
  PasteFeeder* Feeder() { return run_ ? &host_->Feeder() : nullptr; }
  // The running program, for the page's questions; null unless it runs.
  ProgramRun* Running() { return run_; }

  // Paints the cells that changed since the last frame into the RGBA image
  // and renews the text copy; returns the image.
  const std::uint8_t* PaintFrame() {
    frameRequested_ = false;
    const Page page = Screen().CopyVisiblePage();
    shown_.Update(page, [this](const Cell& cell, int row, int column) {
      PaintCell(cell, row, column, colours_, PixelCanvas{image_, kPageWidth});
    });
    text_ = PageAsText(page);   // for screen readers
    return reinterpret_cast<const std::uint8_t*>(image_);
  }

  const char* Text() const { return text_.c_str(); }

 private:
  PasteFeeder feeder_;
  PageEvents events_;
  std::unique_ptr<ProgramHost> host_;
  ProgramRun* run_ = nullptr;   // while the program runs
  double lastYield_ = 0;
  int changesSinceClock_ = 0;
  bool frameRequested_ = false;   // asked the page for a frame not painted yet
  ShownPage shown_;   // what the image shows
  std::string text_;
  const PixelColours colours_ = RgbaColours();
  std::uint32_t image_[kPageWidth * kPageHeight]{};
};

// The page's one front-end: made at its first use and never destroyed, as
// the page may call in at any time, also after main has returned.
WebFrontend& TheFrontend() {
  static WebFrontend& frontend = *new WebFrontend;
  return frontend;
}

}  // namespace

int RunWebProgram() { return TheFrontend().Run(); }
ProgramRun* RunningWebProgram() { return TheFrontend().Running(); }

}  // namespace kivo

// What the page's script calls. Keys and pastes are ignored unless the
// program runs.
extern "C" {

// A typed character: ASCII as itself, anything else as its code page 437
// byte; characters without one are dropped.
EMSCRIPTEN_KEEPALIVE void kivo_web_type_character(std::uint32_t codePoint) {
  kivo::PasteFeeder* feeder = kivo::TheFrontend().Feeder();
  if (!feeder) return;
  if (auto byte = kivo::TypedCharacterToCp437(static_cast<char32_t>(codePoint))) {
    feeder->Type(std::string(1, static_cast<char>(*byte)));
  }
}

// A key that is no character: a control byte (Enter 13, Backspace 8, Tab 9,
// Escape 27) when `extended` is 0, else the extended key with that second
// byte (keys::kUp and the rest).
EMSCRIPTEN_KEEPALIVE void kivo_web_press_key(int byte, int extended) {
  kivo::PasteFeeder* feeder = kivo::TheFrontend().Feeder();
  if (!feeder) return;
  feeder->Type(extended ? kivo::keys::Extended(static_cast<char>(byte))
                                          : std::string(1, static_cast<char>(byte)));
}

// Pasted UTF-8 text, fed to the program whole.
EMSCRIPTEN_KEEPALIVE void kivo_web_paste(const char* text) {
  if (kivo::PasteFeeder* feeder = kivo::TheFrontend().Feeder()) feeder->PasteUtf8(text);
}

// Whether pasted keys wait to be handed to the program.
EMSCRIPTEN_KEEPALIVE int kivo_web_paste_pending() {
  kivo::PasteFeeder* feeder = kivo::TheFrontend().Feeder();
  return feeder && feeder->Pending() ? 1 : 0;
}

// The frame as 640x400 RGBA pixels, and the text copy painted with it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kivo_web_paint_frame() {
  return kivo::TheFrontend().PaintFrame();
}
EMSCRIPTEN_KEEPALIVE const char* kivo_web_screen_text() {
  return kivo::TheFrontend().Text();
}

// The rows of the text window, where the conversation is printed, as
// 100 * top + bottom.
EMSCRIPTEN_KEEPALIVE int kivo_web_window_rows() {
  return 100 * kivo::Screen().WindowTop() + kivo::Screen().WindowBottom();
}

}  // extern "C"
