#include "frontends/command_line.h"

#include <string_view>

namespace kivo {

const char* const kUsage =
    "Usage: kivo [OPTION]... [FILE]\n"
    "       kivo [OPTION]... [/L:FILE] [/A]\n"
    "\n"
    "Kivotalk is a conversation program that learns language from what you type.\n"
    "\n"
    "  FILE           load the vocabulary file FILE at start (as /L: does)\n"
    "  /L:FILE        load the vocabulary file FILE (default extension .KV) at start\n"
    "  /A             draw the version and help pages when asked for, not at start\n"
    "  --window       show the program in a window (the default where one can open)\n"
    "  --terminal     show the program in this terminal\n"
    "  --headless     no display: keys from standard input, the screen printed at end\n"
    "  --lines [FILE] chat bridge: each input line is typed, each reply is one output\n"
    "                 line; FILE keeps the words (loaded at start, written at end)\n"
    "  --fast         load and save without the pause after each record\n"
    "  --recover      load the newest recovery file (unsaved words kept at an exit)\n"
    "  --no-recovery  keep no recovery file when the program ends with unsaved words\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "A chat bridge: a chat's lines come through a FIFO, each reply is posted:\n"
    "  mkfifo in; kivo --lines brain.kv <>in | while read -r r; do post \"$r\"; done\n"
    "\n"
    "At the prompt, type #? for the list of commands and #QUIT to end.\n"
    "See man kivo for every command and key.\n";

const char* const kVersion = "kivo 2.4\n";

namespace {

bool IsDosOption(std::string_view argument) { return argument.starts_with("/L:") || argument.starts_with("/A"); }

// Takes one argument; false when it ends the reading (help, version, refusal).
bool TakeArgument(std::string_view argument, CommandLine& line) {
  StartOptions& start = line.start;
  if (argument == "-h" || argument == "--help") {
    line.action = CommandLine::Action::ShowHelp;
  } else if (argument == "--version") {
    line.action = CommandLine::Action::ShowVersion;
  } else if (argument == "--window") {
    line.frontend = FrontendChoice::Window;
  } else if (argument == "--terminal") {
    line.frontend = FrontendChoice::Terminal;
  } else if (argument == "--headless") {
    line.frontend = FrontendChoice::Headless;
  } else if (argument == "--lines") {
    line.frontend = FrontendChoice::Lines;
  } else if (argument == "--fast") {
    start.fast = true;
  } else if (argument == "--recover") {
    start.recover = true;
  } else if (argument == "--no-recovery") {
    start.keepRecoveryFiles = false;
  } else if (argument.starts_with("-")) {
    line.action = CommandLine::Action::Refuse;
    line.refusal = "unknown option " + std::string(argument);
  } else if (IsDosOption(argument)) {
    if (!start.dosOptions.empty()) start.dosOptions += ' ';
    start.dosOptions += argument;
  } else if (start.vocabularyFile.empty()) {
    start.vocabularyFile = argument;
  } else {
    line.action = CommandLine::Action::Refuse;
    line.refusal = "one vocabulary file at a time (" + start.vocabularyFile + ", " + std::string(argument) + ")";
  }
  return line.action == CommandLine::Action::Run;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc && TakeArgument(argv[i], line); ++i) {
  }
  return line;
}

}  // namespace kivo
