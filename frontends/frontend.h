// What a front-end supplies: show the visible page of Screen(), ring the
// bell, turn its own events into keys, and wake its loop. Everything else
// about running the program (its thread, the end signals, the recovery
// file, the exit status and notices) is the host's (program_host.h).
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/conversation_events.h"
#include "frontends/paste_feeder.h"

namespace kivo {

class ProgramHost;

class Frontend {
 public:
  virtual ~Frontend() = default;

  // From the program's thread: the page changed; the bell rang.
  virtual void PageChanged() = 0;
  virtual void RingBell() = 0;
  // From any thread (never a signal handler): makes RunLoop look at
  // host.Stopping() soon, and ends a wait for input that has not come.
  virtual void Wake() = 0;
  // On the main thread while the program runs on its own: shows the page
  // and turns events into keys (through host.Feeder()) until
  // host.Stopping(). The web edition, whose program runs on the page's
  // thread, has no loop.
  virtual void RunLoop(ProgramHost& host) = 0;
  // On the main thread once the program has ended (or its end was forced):
  // gives back what the front-end took (the terminal, the window) and shows
  // the end. `errorText` is an unexpected failure's text, or empty.
  virtual void Finish(int /*status*/, const std::string& /*errorText*/) {}
  // Called on the program's thread when it waits for a key and none is
  // queued: may add keys, or throw ProgramEnd (the headless front-end's end
  // of input). Null when the front-end's keys come from its loop.
  virtual PasteFeeder::Refill Refill() { return nullptr; }
  // Who hears the conversation's events (on the program's thread), or null.
  virtual ConversationEvents* Listener() { return nullptr; }
};

std::unique_ptr<Frontend> MakeHeadlessFrontend();
// The chat bridge (--lines): lines in, replies out (lines_frontend.cpp).
std::unique_ptr<Frontend> MakeLinesFrontend();
// These return null when the window or the terminal cannot be used here,
// with the reason in `whyNot` in a few words ("standard input is not a
// terminal"). They are built into the shared modules kivo-window.so and
// kivo-terminal.so, which the program loads with LoadFrontendModule.
std::unique_ptr<Frontend> MakeWindowFrontend(std::string& whyNot);
std::unique_ptr<Frontend> MakeTerminalFrontend(std::string& whyNot);
// Without a named display (or a video driver asked for by SDL_VIDEODRIVER)
// there is no window to try, and trying would only print the display
// libraries' complaints: the window is declined with kNoDisplay.
inline bool DisplayNamed() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}
inline constexpr const char* kNoDisplay = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
// The web edition (web_frontend.cpp, built by emscripten): runs the program
// in the page and returns its exit status.
int RunWebProgram();
// The program running in the page; null when none runs.
class ProgramRun;
ProgramRun* RunningWebProgram();

// The one function a front-end module exports: a new front-end, owned by the
// caller, or null, with the reason in `whyNot`, when it cannot be used here.
using FrontendFactory = Frontend*(std::string& whyNot);
inline constexpr const char* kFrontendFactoryName = "kivo_make_frontend";

}  // namespace kivo

extern "C" kivo::Frontend* kivo_make_frontend(std::string& whyNot);
