// What a front-end does: show the visible page of Screen(), put the keys a
// person types into Keyboard(), sound the beep, and run the program.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/program_end.h"

namespace kivo {

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Runs `program` (the conversation, which ends by throwing ProgramEnd)
  // and returns the process exit status.
  virtual int Run(const std::function<void()>& program) = 0;
};

std::unique_ptr<Frontend> MakeHeadlessFrontend();
// These return null when the window or the terminal cannot be used here,
// with the reason in `whyNot` in a few words ("standard input is not a
// terminal"). They are built into the shared modules kivo-window.so and
// kivo-terminal.so, which the program loads with LoadFrontendModule.
std::unique_ptr<Frontend> MakeWindowFrontend(std::string& whyNot);
std::unique_ptr<Frontend> MakeTerminalFrontend(std::string& whyNot);
// The web edition's only front-end (web_frontend.cpp, built by emscripten).
std::unique_ptr<Frontend> MakeWebFrontend();

// The one function a front-end module exports: a new front-end, owned by the
// caller, or null, with the reason in `whyNot`, when it cannot be used here.
using FrontendFactory = Frontend*(std::string& whyNot);
inline constexpr const char* kFrontendFactoryName = "kivo_make_frontend";

}  // namespace kivo

extern "C" kivo::Frontend* kivo_make_frontend(std::string& whyNot);
