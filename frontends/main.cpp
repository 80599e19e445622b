// Kivotalk: the program's entry point. Chooses a front-end and runs the
// conversation in it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frontends/frontend_modules.h"
#include "engine/conversation.h"
#include "engine/startup.h"

namespace {

constexpr const char* kUsage =
    "Usage: kivo [--window | --terminal | --headless] [/L:FILE] [/A]\n"
    "       kivo --help | --version\n"
    "\n"
    "Kivotalk is a conversation program that learns language from what you type.\n"
    "\n"
    "  /L:FILE     load the vocabulary file FILE (default extension .KV) at start\n"
    "  /A          draw the version and help pages when asked for, not at start\n"
    "  --window    show the program in a window (the default where one can open)\n"
    "  --terminal  show the program in this terminal (80x25 or larger)\n"
    "  --headless  no display: every byte of standard input is one key press, and\n"
    "              the screen is printed when the input ends or on #QUIT\n"
    "  --help      print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "At the prompt, type #? for the list of commands and #QUIT to end.\n";

constexpr const char* kVersion = "kivo 2.4\n";

enum class FrontendChoice { Automatic, Window, Terminal, Headless };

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
kivo::LoadedFrontend ChooseFrontend(FrontendChoice choice) {
  switch (choice) {
    case FrontendChoice::Window:
      return kivo::LoadFrontendModule(kivo::FrontendModule::Window);
    case FrontendChoice::Terminal:
      return kivo::LoadFrontendModule(kivo::FrontendModule::Terminal);
    case FrontendChoice::Headless:
      return {kivo::MakeHeadlessFrontend(), {}};
    case FrontendChoice::Automatic:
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
  FrontendChoice choice = FrontendChoice::Automatic;
  std::string commandLine;   // everything else, for "/L:" and "/A"
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argument, "--version") == 0) {
      std::fputs(kVersion, stdout);
      return 0;
    }
    if (std::strcmp(argument, "--window") == 0) {
      choice = FrontendChoice::Window;
    } else if (std::strcmp(argument, "--terminal") == 0) {
      choice = FrontendChoice::Terminal;
    } else if (std::strcmp(argument, "--headless") == 0) {
      choice = FrontendChoice::Headless;
    } else {
      if (!commandLine.empty()) commandLine += ' ';
      commandLine += argument;
    }
  }

  auto [frontend, whyNot] = ChooseFrontend(choice);
  if (!frontend) {
    std::fprintf(stderr, "kivo: the %s cannot be used here%s%s\n",
                 choice == FrontendChoice::Window ? "window" : "terminal", whyNot.empty() ? "" : ": ", whyNot.c_str());
    return 1;
  }

  // The state lives for the whole run; the conversation ends only by
  // ProgramEnd, which the front-end catches.
  auto state = std::make_unique<kivo::ConversationState>();
  return frontend->Run([&state, &commandLine] {
    kivo::StartUp(*state, commandLine);
    kivo::RunConversation(*state);
  });
}
