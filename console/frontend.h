// What a front-end does: show the visible page of Screen(), put the keys a
// person types into Keyboard(), sound the beep, and run the program.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace kivo {

// Thrown on the program's thread to end the program with a status ("#QUIT",
// or the headless front-end's end of input).
struct ProgramEnd {
  int status = 0;
};

// Runs `program` on the calling thread and turns the way it ended into an
// exit status: ProgramEnd's own, or 1 for anything else thrown, whose text
// (when it has one) goes to `errorText`.
inline int RunToExitStatus(const std::function<void()>& program, std::string& errorText) {
  try {
    program();
    return 0;
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const std::exception& error) {
    errorText = error.what();
  } catch (...) {
  }
  return 1;
}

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

}  // namespace kivo
