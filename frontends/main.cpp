// Kivotalk: the program's entry point. Reads the command line, chooses a
// front-end and runs the program in it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/program.h"
#include "frontends/command_line.h"
#include "frontends/frontend_modules.h"
#include "frontends/program_host.h"

namespace {

// Without a display there is no window to try, and without a terminal on
// both ends no terminal: the automatic choice then does not even load their
// modules (and with them SDL2 or ncursesw). The modules check the same again.
bool DisplayNamed() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}
bool OnTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

// The front-end to run in: the one asked for, or the window, else the
// terminal, else headless. Null (with the reason when there is one beyond
// the front-end's own) when the one asked for cannot be used here.
kivo::LoadedFrontend ChooseFrontend(kivo::FrontendChoice choice) {
  switch (choice) {
    case kivo::FrontendChoice::Window:
      if (!DisplayNamed()) return {nullptr, "no display (DISPLAY and WAYLAND_DISPLAY are not set)"};
      return kivo::LoadFrontendModule(kivo::FrontendModule::Window);
    case kivo::FrontendChoice::Terminal:
      return kivo::LoadFrontendModule(kivo::FrontendModule::Terminal);
    case kivo::FrontendChoice::Headless:
      return {kivo::MakeHeadlessFrontend(), {}};
    case kivo::FrontendChoice::Automatic:
      break;
  }
  if (DisplayNamed()) {
    if (auto window = kivo::LoadFrontendModule(kivo::FrontendModule::Window); window.frontend) return window;
  }
  if (OnTerminal()) {
    if (auto terminal = kivo::LoadFrontendModule(kivo::FrontendModule::Terminal); terminal.frontend) return terminal;
  }
  return {kivo::MakeHeadlessFrontend(), {}};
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

  auto [frontend, whyNot] = ChooseFrontend(line.frontend);
  if (!frontend) {
    std::fprintf(stderr, "kivo: the %s cannot be used here%s%s\n",
                 line.frontend == kivo::FrontendChoice::Window ? "window" : "terminal", whyNot.empty() ? "" : ": ",
                 whyNot.c_str());
    return 1;
  }

  kivo::ProgramRun run(line.start);
  kivo::ProgramHost host;
  return host.Run(*frontend, run);
}
