// Kivotalk: the program's entry point. Reads the command line, chooses a
// front-end and runs the program in it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/conversation.h"
#include "engine/program.h"
#include "frontends/command_line.h"
#include "frontends/frontend.h"

namespace {

std::unique_ptr<kivo::Frontend> ChooseFrontend(kivo::FrontendChoice choice) {
  switch (choice) {
    case kivo::FrontendChoice::Window:
      return kivo::MakeWindowFrontend();
    case kivo::FrontendChoice::Terminal:
      return kivo::MakeTerminalFrontend();
    case kivo::FrontendChoice::Headless:
      return kivo::MakeHeadlessFrontend();
    case kivo::FrontendChoice::Automatic:
      break;
  }
  if (auto window = kivo::MakeWindowFrontend()) return window;
  if (auto terminal = kivo::MakeTerminalFrontend()) return terminal;
  return kivo::MakeHeadlessFrontend();
}

// Why a front-end that was asked for is missing, where it has not said so
// itself (the window reports SDL's own reason once it tried).
void ReportMissingFrontend(kivo::FrontendChoice choice) {
  if (choice == kivo::FrontendChoice::Window) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
      std::fputs("kivo: no window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    }
    std::fputs("kivo: the window cannot be used here\n", stderr);
  } else {
    std::fputs("kivo: the terminal cannot be used here (standard input and output must be a terminal)\n", stderr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  kivo::CommandLine line = kivo::ParseCommandLine(argc, argv);
  switch (line.action) {
    case kivo::CommandLine::Action::ShowHelp:
      std::fputs(kivo::kUsage, stdout);
      return 0;
    case kivo::CommandLine::Action::ShowVersion:
      std::fputs(kivo::kVersion, stdout);
      return 0;
    case kivo::CommandLine::Action::Refuse:
      std::fprintf(stderr, "kivo: %s\n", line.refusal.c_str());
      std::fputs(kivo::kUsage, stderr);
      return 2;
    case kivo::CommandLine::Action::Run:
      break;
  }
  if (line.start.recover) {
    if (std::string problem = kivo::ChooseRecoveryFile(line.start); !problem.empty()) {
      std::fprintf(stderr, "kivo: %s\n", problem.c_str());
      return 1;
    }
  }

  std::unique_ptr<kivo::Frontend> frontend = ChooseFrontend(line.frontend);
  if (!frontend) {
    ReportMissingFrontend(line.frontend);
    return 1;
  }

  // The state lives for the whole run; the program ends only by ProgramEnd,
  // which the front-end catches.
  auto state = std::make_unique<kivo::ConversationState>();
  int status = frontend->Run([&state, &line] { kivo::RunProgram(*state, line.start); });
  // The front-end is done with the terminal: what the program has to say
  // about its end can be read now.
  frontend.reset();
  for (const std::string& notice : state->ExitNotices) std::fprintf(stderr, "kivo: %s\n", notice.c_str());
  return status;
}
