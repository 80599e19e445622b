// Kivotalk: the program's entry point. Chooses a front-end and runs the
// conversation in it.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "frontends/frontend.h"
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

std::unique_ptr<kivo::Frontend> ChooseFrontend(FrontendChoice choice) {
  switch (choice) {
    case FrontendChoice::Window:
      return kivo::MakeWindowFrontend();
    case FrontendChoice::Terminal:
      return kivo::MakeTerminalFrontend();
    case FrontendChoice::Headless:
      return kivo::MakeHeadlessFrontend();
    case FrontendChoice::Automatic:
      break;
  }
  if (auto window = kivo::MakeWindowFrontend()) return window;
  if (auto terminal = kivo::MakeTerminalFrontend()) return terminal;
  return kivo::MakeHeadlessFrontend();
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

  std::unique_ptr<kivo::Frontend> frontend = ChooseFrontend(choice);
  if (!frontend) {
    std::fprintf(stderr, "kivo: the %s cannot be used here\n",
                 choice == FrontendChoice::Window ? "window" : "terminal");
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
