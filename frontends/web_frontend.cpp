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
// takes them, so that it arrives whole.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "console/utf8.h"
#include "engine/program_end.h"
#include "frontends/font/font.h"
#include "frontends/frontend.h"
#include "frontends/page_text.h"
#include "frontends/paste_feeder.h"

// Calls into the page's script.
EM_JS(void, kivo_page_request_frame, (), { KivoPage.requestFrame(); });
EM_JS(void, kivo_page_beep, (), { KivoPage.beep(); });
EM_JS(void, kivo_page_program_ended, (int status, const char* errorText),
      { KivoPage.programEnded(status, UTF8ToString(errorText)); });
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

class WebFrontend final : public Frontend {
 public:
  int Run(const std::function<void()>& program) override {
    Screen().SetChangeListener([this] { ScreenChanged(); });
    Screen().SetBeepHandler([] { kivo_page_beep(); });
    feeder_.Attach();
    Keyboard().SetWaitFunction([] { kivo_page_wait_for_key(); });
    std::string errorText;
    const int status = RunToExitStatus(program, errorText);
    Keyboard().SetWaitFunction(nullptr);
    feeder_.Detach();
    Screen().SetBeepHandler(nullptr);
    Screen().SetChangeListener(nullptr);
    kivo_page_request_frame();
    kivo_page_program_ended(status, errorText.c_str());
    return status;
  }

  PasteFeeder& Feeder() { return feeder_; }

  // Paints the cells that changed since the last frame into the RGBA image
  // and renews the text copy; returns the image.
  const std::uint8_t* PaintFrame() {
    frameRequested_ = false;
    const Page page = Screen().CopyVisiblePage();
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = page.At(row, column);
        if (painted_ && cell == shown_.At(row, column)) continue;
        PaintCell(cell, row, column);
      }
    }
    shown_ = page;
    painted_ = true;
    text_ = PageAsText(page);   // for screen readers
    return image_;
  }

  const char* Text() const { return text_.c_str(); }

 private:
  // An import changes the screen once per item (its spinner), so calls into
  // the page's script are kept few: one frame request until the frame is
  // painted, and a look at the clock every so many changes.
  void ScreenChanged() {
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

  // Glyph pixels in the foreground colour, the rest in the background; the
  // insertion mark is a line over the cell's bottom pixel row.
  void PaintCell(const Cell& cell, int row, int column) {
    const std::uint8_t* glyph = GlyphRows(cell.glyph);
    for (int y = 0; y < kGlyphHeight; ++y) {
      const bool markRow = cell.marked && y == kGlyphHeight - 1;
      std::uint8_t* pixel = image_ + (((row - 1) * kGlyphHeight + y) * kPageWidth + (column - 1) * kGlyphWidth) * 4;
      for (int x = 0; x < kGlyphWidth; ++x, pixel += 4) {
        const bool lit = (glyph[y] >> (7 - x)) & 1;
        const int colour = markRow ? cell.markColour : lit ? cell.foreground : cell.background;
        const std::uint32_t rgb = kPalette[static_cast<std::size_t>(colour % 16)];
        pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
        pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
        pixel[2] = static_cast<std::uint8_t>(rgb);
        pixel[3] = 255;
      }
    }
  }

  PasteFeeder feeder_;
  double lastYield_ = 0;
  int changesSinceClock_ = 0;
  bool frameRequested_ = false;   // asked the page for a frame not painted yet
  Page shown_;
  bool painted_ = false;
  std::string text_;
  std::uint8_t image_[kPageWidth * kPageHeight * 4]{};
};

WebFrontend* TheFrontend = nullptr;

}  // namespace

std::unique_ptr<Frontend> MakeWebFrontend() {
  auto frontend = std::make_unique<WebFrontend>();
  TheFrontend = frontend.get();
  return frontend;
}

}  // namespace kivo

// What the page's script calls. Each does nothing before the front-end
// exists.
extern "C" {

// A typed character: ASCII as itself, anything else as its code page 437
// byte; characters without one are dropped.
EMSCRIPTEN_KEEPALIVE void kivo_web_type_character(std::uint32_t codePoint) {
  if (!kivo::TheFrontend) return;
  if (auto byte = kivo::TypedCharacterToCp437(static_cast<char32_t>(codePoint))) {
    kivo::TheFrontend->Feeder().Type(std::string(1, static_cast<char>(*byte)));
  }
}

// A key that is no character: a control byte (Enter 13, Backspace 8, Tab 9,
// Escape 27) when `extended` is 0, else the extended key with that second
// byte (keys::kUp and the rest).
EMSCRIPTEN_KEEPALIVE void kivo_web_press_key(int byte, int extended) {
  if (!kivo::TheFrontend) return;
  kivo::TheFrontend->Feeder().Type(extended ? kivo::keys::Extended(static_cast<char>(byte))
                                            : std::string(1, static_cast<char>(byte)));
}

// Pasted UTF-8 text, fed to the program whole.
EMSCRIPTEN_KEEPALIVE void kivo_web_paste(const char* text) {
  if (kivo::TheFrontend) kivo::TheFrontend->Feeder().PasteUtf8(text);
}

// Whether pasted keys wait to be handed to the program.
EMSCRIPTEN_KEEPALIVE int kivo_web_paste_pending() {
  return kivo::TheFrontend && kivo::TheFrontend->Feeder().Pending() ? 1 : 0;
}

// The frame as 640x400 RGBA pixels, and the text copy painted with it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kivo_web_paint_frame() {
  return kivo::TheFrontend ? kivo::TheFrontend->PaintFrame() : nullptr;
}
EMSCRIPTEN_KEEPALIVE const char* kivo_web_screen_text() {
  return kivo::TheFrontend ? kivo::TheFrontend->Text() : "";
}

// The rows of the text window, where the conversation is printed, as
// 100 * top + bottom.
EMSCRIPTEN_KEEPALIVE int kivo_web_window_rows() {
  return 100 * kivo::Screen().WindowTop() + kivo::Screen().WindowBottom();
}

}  // extern "C"
