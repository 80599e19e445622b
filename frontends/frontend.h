// What a front-end does: show the visible page of Screen(), put the keys a
// person types into Keyboard(), sound the beep, and run the program.
#pragma once

#include <functional>
#include <memory>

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
// These return null when the window or the terminal cannot be used here.
std::unique_ptr<Frontend> MakeWindowFrontend();
std::unique_ptr<Frontend> MakeTerminalFrontend();
// The web edition's only front-end (web_frontend.cpp, built by emscripten).
std::unique_ptr<Frontend> MakeWebFrontend();

}  // namespace kivo
