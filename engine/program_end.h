// How the program ends: "#QUIT", or a front-end's end of input, throws
// ProgramEnd on the program's thread; the front-end that runs the program
// turns it into the process exit status.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace kivo {

struct ProgramEnd {
  int Status = 0;
};

// Runs `program` on the calling thread and turns the way it ended into an
// exit status: ProgramEnd's own, or 1 for anything else thrown, whose text
// (when it has one) goes to `errorText`.
inline int RunToExitStatus(const std::function<void()>& program, std::string& errorText) {
  try {
    program();
    return 0;
  } catch (const ProgramEnd& end) {
    return end.Status;
  } catch (const std::exception& error) {
    errorText = error.what();
  } catch (...) {
  }
  return 1;
}

}  // namespace kivo
