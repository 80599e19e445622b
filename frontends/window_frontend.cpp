// The window front-end: an SDL2 window that shows the visible page of the
// text screen with the 8x16 code page 437 font, turns key events into the
// program's keys and plays the beep. Ctrl+V, Shift+Insert and the middle
// mouse button paste (the clipboard, or the primary selection for the
// button) through the paste feeder, so that none of a paste is lost.
//
// SDL's events are pumped on the main thread and the program runs on a thread
// of its own (the host's). The two meet in the key queue, in the screen's
// page copy and in SDL user events, which the other threads push to ask for
// a redraw, a beep or a look at whether the host is stopping.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/utf8.h"
#include "frontends/cell_painter.h"
#include "frontends/font/font.h"
#include "frontends/frontend.h"
#include "frontends/icon/icon.h"
#include "frontends/paste_feeder.h"
#include "frontends/program_host.h"
#include "frontends/shown_page.h"
#include "console/keyboard.h"
#include "console/text_screen.h"

namespace kivo {
namespace {

// Frames are drawn at most this often, so that a long import spends its time
// learning, not drawing; a key after a pause is still echoed at once.
constexpr Uint32 kFrameMilliseconds = 15;

constexpr int kToneHertz = 1000, kToneMilliseconds = 250, kSampleRate = 44100;

// The codes of our SDL user events.
enum UserEvent : Sint32 { kRedraw, kWake, kBeep, kAudioCheck };

// Keys that arrive as key-down events rather than as text.
std::string KeyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "\r";
    case SDLK_BACKSPACE: return "\b";
    case SDLK_TAB: return "\t";
    case SDLK_ESCAPE: return "\x1B";
    case SDLK_UP: return keys::Extended(keys::kUp);
    case SDLK_DOWN: return keys::Extended(keys::kDown);
    case SDLK_LEFT: return keys::Extended(keys::kLeft);
    case SDLK_RIGHT: return keys::Extended(keys::kRight);
    case SDLK_INSERT: return keys::Extended(keys::kInsert);
    case SDLK_DELETE: return keys::Extended(keys::kDelete);
    case SDLK_HOME: return keys::Extended(keys::kHome);
    case SDLK_END: return keys::Extended(keys::kEnd);
    case SDLK_PAGEUP: return keys::Extended(keys::kPageUp);
    case SDLK_PAGEDOWN: return keys::Extended(keys::kPageDown);
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return keys::Extended(static_cast<char>(keys::kF1 + (key - SDLK_F1)));
  return "";
}

// A typed character as the program's key: plain ASCII as itself, anything
// else as its code page 437 byte (so a typed "é" arrives as 0x82); characters
// without one are dropped.
std::string KeyForCharacter(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return std::string(1, static_cast<char>(cp));
  auto byte = TypedCharacterToCp437(cp);
  if (!byte) return "";
  return std::string(1, static_cast<char>(*byte));
}

// Ctrl+V and Shift+Insert, the two usual paste keys.
bool IsPasteKey(const SDL_Keysym& key) {
  const bool control = (key.mod & KMOD_CTRL) != 0, shift = (key.mod & KMOD_SHIFT) != 0;
  return (key.sym == SDLK_v && control && !shift) || (key.sym == SDLK_INSERT && shift && !control);
}

// F11 and Alt+Enter, which switch the window to full screen and back.
bool IsFullScreenKey(const SDL_Keysym& key) {
  const bool alt = (key.mod & KMOD_ALT) != 0;
  return (key.sym == SDLK_F11 && !alt) || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER));
}

// How the 640x400 page fills an area: at the largest whole multiple that
// fits, unless that leaves more than a third of the area's width or height
// unused; then as large as fits, drawn at the next whole multiple and
// scaled down smoothly, which keeps it sharp.
struct PageFit {
  int Whole;        // the whole multiple the page is drawn at
  SDL_Rect Target;  // where it is shown, centred
};

PageFit FitPage(int width, int height) {
  const double most = std::max(1.0, std::min(static_cast<double>(width) / kPageWidth,
                                             static_cast<double>(height) / kPageHeight));
  const int whole = static_cast<int>(std::floor(most));
  const bool sharpAsIs = whole * 3 >= most * 2;
  const double shown = sharpAsIs ? whole : most;
  const int w = static_cast<int>(kPageWidth * shown), h = static_cast<int>(kPageHeight * shown);
  return {sharpAsIs ? whole : whole + 1, SDL_Rect{(width - w) / 2, (height - h) / 2, w, h}};
}

// Ctrl+C, which ends the program in the window as it does in a terminal.
bool IsInterruptKey(const SDL_Keysym& key) { return key.sym == SDLK_c && (key.mod & KMOD_CTRL) != 0; }

// Runs `step` with standard error sent to /dev/null: the display and sound
// libraries that SDL tries print their complaints there (a display that
// cannot be reached, no sound device), before and beside the one line of
// our own that says why, with SDL's reason; a missing sound device only
// means a silent beep.
template <typename Step>
auto WithoutStandardError(Step step) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
  if (nowhere >= 0) close(nowhere);
  auto result = step();
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return result;
}

// One beep: a sine of 1000 Hz for 250 ms with 2 ms fades against clicks.
std::vector<Sint16> MakeTone() {
  const int samples = kSampleRate * kToneMilliseconds / 1000;
  const int fade = kSampleRate / 500;
  std::vector<Sint16> tone(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(samples - i) / fade});
    double value = std::sin(2.0 * std::numbers::pi * kToneHertz * i / kSampleRate) * envelope * 0.3;
    tone[static_cast<size_t>(i)] = static_cast<Sint16>(std::lround(value * 32767));
  }
  return tone;
}

std::int64_t RealTimeNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class WindowFrontend final : public Frontend {
 public:
  WindowFrontend(SDL_Window* window, Uint32 eventType) : window_(window), eventType_(eventType) {
    if (const char* path = std::getenv("KIVO_TIMING_LOG")) timingLog_ = std::fopen(path, "w");
  }
  ~WindowFrontend() override {
    CloseWindow();
    if (timingLog_) std::fclose(timingLog_);
    SDL_Quit();
  }

  // From the program's thread, after every change of the screen: at most
  // one redraw request waits in SDL's queue at a time.
  void PageChanged() override {
    if (!redrawRequested_.exchange(true)) Push(kRedraw);
  }
  void RingBell() override { Push(kBeep); }
  void Wake() override { Push(kWake); }

  void RunLoop(ProgramHost& host) override {
    host_ = &host;
    SDL_StartTextInput();
    PumpEvents();
  }

  void Finish(int, const std::string&) override { CloseWindow(); }

 private:
  void Push(Sint32 code) {
    SDL_Event event{};
    event.type = eventType_;
    event.user.code = code;
    SDL_PushEvent(&event);
  }

  // The main thread's loop: sleeps in SDL_WaitEvent until something happens,
  // and draws when the page has changed and the last frame is old enough.
  void PumpEvents() {
    redrawWanted_ = true;
    bool running = true;
    while (running && !host_->Stopping()) {
      SDL_Event event;
      int timeout = -1;
      if (redrawWanted_) {
        Uint32 since = SDL_GetTicks() - lastFrameTicks_;
        timeout = since >= kFrameMilliseconds ? 0 : static_cast<int>(kFrameMilliseconds - since);
      }
      if (SDL_WaitEventTimeout(&event, timeout)) {
        running = Handle(event);
        while (running && !host_->Stopping() && SDL_PollEvent(&event)) running = Handle(event);
      } else if (timeout < 0) {
        SDL_Delay(10);   // SDL's queue failed; don't spin
      }
      if (running && redrawWanted_ && SDL_GetTicks() - lastFrameTicks_ >= kFrameMilliseconds) Draw();
    }
  }

  bool Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_TEXTINPUT:
        for (char32_t cp : DecodeUtf8(event.text.text).Text) PushKey(KeyForCharacter(cp));
        break;
      case SDL_KEYDOWN:
        if (IsPasteKey(event.key.keysym)) {
          Paste(SDL_GetClipboardText());
          break;
        }
        if (IsFullScreenKey(event.key.keysym)) {
          ToggleFullScreen();
          break;
        }
        if (IsInterruptKey(event.key.keysym)) {
          // The same way out as SIGINT from a terminal: the program ends
          // through its own path (a paste in progress is dropped with it),
          // keeps unsaved words, and the exit status says it was interrupted.
          // Not raise(): a program started in the background ignores SIGINT.
          host_->Interrupt();
          break;
        }
        PushKey(KeyFor(event.key.keysym.sym));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_MIDDLE) Paste(PrimarySelection());
        break;
      case SDL_QUIT:
        // The close button, or the system asking the program to quit: the
        // program sees the window-close key and decides for itself.
        PushKey(keys::Extended(keys::kWindowClose));
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          PushKey(keys::Extended(keys::kWindowClose));
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepMinimumSize(event.window.data1, event.window.data2);
          layoutChanged_ = true;
          redrawWanted_ = true;
        }
        break;
      default:
        if (event.type == eventType_) return HandleUserEvent(event.user.code);
        break;
    }
    return true;
  }

  bool HandleUserEvent(Sint32 code) {
    switch (code) {
      case kRedraw: redrawWanted_ = true; break;
      case kWake: break;   // the loop looks at the host
      case kBeep: Beep(); break;
      case kAudioCheck: CloseAudioWhenDone(); break;
      default: break;
    }
    return true;
  }

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    layoutChanged_ = true;
    redrawWanted_ = true;
  }

  // The text SDL handed over (owned by SDL, freed here) goes to the feeder.
  void Paste(char* text) {
    if (!text) return;
    host_->Feeder().PasteUtf8(text);
    SDL_free(text);
  }

  static char* PrimarySelection() {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    return SDL_GetPrimarySelectionText();
#else
    return nullptr;
#endif
  }

  // The minimum size is only a hint that a window manager may ignore (and
  // without one nobody keeps it): a smaller window would crop the page, so
  // it is made large enough again.
  void KeepMinimumSize(int width, int height) {
    if (width >= kPageWidth && height >= kPageHeight) return;
    SDL_SetWindowSize(window_, std::max(width, kPageWidth), std::max(height, kPageHeight));
  }

  void PushKey(const std::string& key) {
    if (key.empty()) return;
    if (timingLog_ && keyTime_ == 0) {
      keyTime_ = SDL_GetPerformanceCounter();
      keyChangeCount_ = Screen().ChangeCount();
    }
    host_->Feeder().Type(key);
  }

  // Paints the cells that differ from what the window shows, then puts the
  // 640x400 canvas on the window as FitPage says, centred, with black bars
  // around it.
  void Draw() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (!canvas_ || canvas_->format->format != surface->format->format) {
      if (canvas_) SDL_FreeSurface(canvas_);
      canvas_ = SDL_CreateRGBSurfaceWithFormat(0, kPageWidth, kPageHeight, 32, surface->format->format);
      if (!canvas_) return;
      for (std::size_t i = 0; i < colours_.size(); ++i) {
        std::uint32_t rgb = kPalette[i];
        colours_[i] = SDL_MapRGB(canvas_->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                 static_cast<Uint8>(rgb));
      }
      shown_.Forget();
    }
    redrawRequested_ = false;
    redrawWanted_ = false;
    std::uint64_t changeCount = Screen().ChangeCount();
    Page page = Screen().CopyVisiblePage();
    PaintCanvas(page);

    PageFit fit = FitPage(surface->w, surface->h);
    if (layoutChanged_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    layoutChanged_ = false;
    if (fit.Target.w == kPageWidth * fit.Whole) {
      SDL_BlitScaled(canvas_, nullptr, surface, &fit.Target);
    } else {
      ShowScaledDown(surface, fit);
    }
    SDL_UpdateWindowSurface(window_);
    lastFrameTicks_ = SDL_GetTicks();
    LogFrame(changeCount);
  }

  // The canvas drawn at fit.Whole (each pixel a square), then scaled down
  // into fit.Target: each pixel blended from the four nearest (the scale
  // goes down by less than half, so none is skipped).
  void ShowScaledDown(SDL_Surface* surface, const PageFit& fit) {
    if (!large_ || large_->w != kPageWidth * fit.Whole || large_->format->format != canvas_->format->format) {
      if (large_) SDL_FreeSurface(large_);
      large_ = SDL_CreateRGBSurfaceWithFormat(0, kPageWidth * fit.Whole, kPageHeight * fit.Whole, 32,
                                              canvas_->format->format);
      if (!large_) return;
    }
    SDL_BlitScaled(canvas_, nullptr, large_, nullptr);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const double stepX = static_cast<double>(large_->w) / fit.Target.w;
    const double stepY = static_cast<double>(large_->h) / fit.Target.h;
    for (int y = 0; y < fit.Target.h; ++y) {
      const double sourceY = std::clamp((y + 0.5) * stepY - 0.5, 0.0, large_->h - 1.0);
      const int y0 = static_cast<int>(sourceY), y1 = std::min(y0 + 1, large_->h - 1);
      const double fy = sourceY - y0;
      const auto* row0 = reinterpret_cast<const std::uint8_t*>(large_->pixels) + y0 * large_->pitch;
      const auto* row1 = reinterpret_cast<const std::uint8_t*>(large_->pixels) + y1 * large_->pitch;
      auto* out = reinterpret_cast<std::uint8_t*>(surface->pixels) + (fit.Target.y + y) * surface->pitch +
                  fit.Target.x * 4;
      for (int x = 0; x < fit.Target.w; ++x, out += 4) {
        const double sourceX = std::clamp((x + 0.5) * stepX - 0.5, 0.0, large_->w - 1.0);
        const int x0 = static_cast<int>(sourceX), x1 = std::min(x0 + 1, large_->w - 1);
        const double fx = sourceX - x0;
        for (int lane = 0; lane < 4; ++lane) {   // each 8-bit channel alike, whatever the order
          const double top = row0[x0 * 4 + lane] * (1 - fx) + row0[x1 * 4 + lane] * fx;
          const double bottom = row1[x0 * 4 + lane] * (1 - fx) + row1[x1 * 4 + lane] * fx;
          out[lane] = static_cast<std::uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
        }
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  void PaintCanvas(const Page& page) {
    if (SDL_MUSTLOCK(canvas_)) SDL_LockSurface(canvas_);
    // A 32-bit surface's rows are whole pixels apart.
    const PixelCanvas canvas{static_cast<std::uint32_t*>(canvas_->pixels), canvas_->pitch / 4};
    shown_.Update(page, [&](const Cell& cell, int row, int column) { PaintCell(cell, row, column, colours_, canvas); });
    if (SDL_MUSTLOCK(canvas_)) SDL_UnlockSurface(canvas_);
  }

  // With KIVO_TIMING_LOG set, one line per frame: when it was shown, and the
  // time from the oldest key not yet answered on the screen to this frame.
  void LogFrame(std::uint64_t changeCount) {
    if (!timingLog_) return;
    std::fprintf(timingLog_, "frame %lld", static_cast<long long>(RealTimeNanoseconds()));
    if (keyTime_ != 0 && changeCount != keyChangeCount_) {
      Uint64 elapsed = SDL_GetPerformanceCounter() - keyTime_;
      std::fprintf(timingLog_, " key_to_frame_us %llu",
                   static_cast<unsigned long long>(elapsed * 1000000 / SDL_GetPerformanceFrequency()));
      keyTime_ = 0;
    }
    std::fputc('\n', timingLog_);
    std::fflush(timingLog_);
  }

  // Audio is opened at a beep; no audio device means no sound.
  void Beep() {
    OpenAudio();
    if (audio_ == 0) return;
    const Uint32 toneBytes = static_cast<Uint32>(tone_.size() * sizeof(Sint16));
    if (SDL_GetQueuedAudioSize(audio_) > toneBytes) return;   // a flood of beeps plays two at most
    SDL_QueueAudio(audio_, tone_.data(), toneBytes);
    SDL_PauseAudioDevice(audio_, 0);
    ArmAudioCheck();
  }

  // The audio subsystem is started once; the device is opened for each run
  // of beeps and closed when they have played.
  void OpenAudio() {
    if (!audioTried_) {
      audioTried_ = true;
      audioWorks_ = WithoutStandardError([] { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
    }
    if (!audioWorks_ || audio_ != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    audio_ = WithoutStandardError([&wanted] { return SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0); });
    if (audio_ != 0) tone_ = MakeTone();
  }

  // The device is closed once the queue and the device's own buffer have
  // played out, so that an idle program keeps no audio thread busy.
  void ArmAudioCheck() {
    if (audioCheckArmed_) return;
    audioCheckArmed_ = true;
    Uint32 queuedMilliseconds = SDL_GetQueuedAudioSize(audio_) / 2 * 1000 / kSampleRate;   // 16-bit mono samples
    SDL_AddTimer(queuedMilliseconds + 150, [](Uint32, void* self) -> Uint32 {
      static_cast<WindowFrontend*>(self)->Push(kAudioCheck);
      return 0;
    }, this);
  }

  void CloseAudioWhenDone() {
    audioCheckArmed_ = false;
    if (audio_ == 0) return;
    if (SDL_GetQueuedAudioSize(audio_) != 0) {
      ArmAudioCheck();
      return;
    }
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
  }

  void CloseWindow() {
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    if (large_) SDL_FreeSurface(large_);
    large_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  SDL_Window* window_;
  Uint32 eventType_;
  SDL_Surface* canvas_ = nullptr;
  SDL_Surface* large_ = nullptr;   // the canvas at a whole multiple, to scale down (ShowScaledDown)
  PixelColours colours_{};   // kPalette in the canvas's format
  ShownPage shown_;            // what the canvas shows
  bool layoutChanged_ = true;
  bool redrawWanted_ = false;
  std::atomic<bool> redrawRequested_{false};
  Uint32 lastFrameTicks_ = 0;

  bool audioTried_ = false;
  bool audioWorks_ = false;
  bool audioCheckArmed_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::vector<Sint16> tone_;

  ProgramHost* host_ = nullptr;

  std::FILE* timingLog_ = nullptr;
  Uint64 keyTime_ = 0;
  std::uint64_t keyChangeCount_ = 0;
};


void SetIcon(SDL_Window* window) {
  // SDL copies the pixels; the surface only lends them.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(kIconPixels), kIconSize,
                                                         kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// SDL fell back to a driver that shows nothing: the display's own driver
// is asked again for the reason it failed (a refused connection, say).
std::string WhyOnlyInvisibleDriver(const char* driver) {
  std::string fallback = driver;
  std::string reason;
  SDL_VideoQuit();
  for (const char* display : {"x11", "wayland"}) {
    // Only the drivers whose display is named.
    if (!std::getenv(std::strcmp(display, "x11") == 0 ? "DISPLAY" : "WAYLAND_DISPLAY")) continue;
    if (WithoutStandardError([display] { return SDL_VideoInit(display); }) != 0) {
      if (!reason.empty()) reason += "; ";
      reason += std::string(display) + ": " + SDL_GetError();
    } else {
      SDL_VideoQuit();
    }
  }
  return reason + " (SDL found only its \"" + fallback + "\" video driver, which shows nothing)";
}

}  // namespace

std::unique_ptr<Frontend> MakeWindowFrontend(std::string& whyNot) {
  // SIGINT and SIGTERM end the program (the host's), not as SDL_QUIT; the
  // close button alone becomes a key.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // No display: a terminal over ssh, a CI job.
  if (!DisplayNamed()) {
    whyNot = kNoDisplay;
    return nullptr;
  }
  if (WithoutStandardError([] { return SDL_Init(SDL_INIT_VIDEO); }) != 0) {
    whyNot = SDL_GetError();
    return nullptr;
  }
  // SDL may still fall back to drivers that show nothing; a window nobody
  // sees is no window, unless SDL_VIDEODRIVER asked for one of them.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                              std::strcmp(driver, "evdev") == 0);
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (invisible && !(requested && std::strstr(requested, driver))) {
    whyNot = WhyOnlyInvisibleDriver(driver);
    SDL_Quit();
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow("Kivotalk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPageWidth, kPageHeight,
                                        SDL_WINDOW_RESIZABLE);
  Uint32 eventType = SDL_RegisterEvents(1);
  if (!window || eventType == static_cast<Uint32>(-1)) {
    whyNot = SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kPageWidth, kPageHeight);
  SetIcon(window);
  return std::make_unique<WindowFrontend>(window, eventType);
}

}  // namespace kivo
