/*
 * Turns the program's arguments into a CommandLine, reading them left to right. ParseCommandLine
 * sends the map options (--map, --around, --depth, --top) to TakeMapOption, which may also take
 * the next argument as their value, and sends every other argument to TakeArgument. Either helper
 * stops the reading by setting Action to something other than Run. Once every argument is read,
 * two checks refuse word-choosing options without --map, and --map with neither a file nor
 * --recover.
 */
#include "frontends/command_line.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "kivo_version.h"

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
    "  --map          print the vocabulary of FILE (or with --recover) as a Graphviz\n"
    "                 DOT graph and exit: kivo --map BRAIN.KV | dot -Tsvg > brain.svg\n"
    "  --around WORD  with --map: only the words within 2 links of WORD\n"
    "  --depth N      with --around: within N links instead\n"
    "  --top [N]      with --map: only the N words with most links (150 without N)\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "A chat bridge: a chat's lines come through a FIFO, each reply is posted:\n"
    "  mkfifo in; kivo --lines brain.kv <>in | while read -r r; do post \"$r\"; done\n"
    "\n"
    "At the prompt, type #? for the list of commands and #QUIT to end.\n"
    "See man kivo for every command and key.\n";

const char* const kVersion = "kivo " KIVO_VERSION "\n";

namespace {

// A prefix test only, so "/A" matches any argument that starts with it, such as "/AB".
bool IsDosOption(std::string_view argument) { return argument.starts_with("/L:") || argument.starts_with("/A"); }

// Takes one argument; false when it ends the reading (help, version, refusal).
bool TakeArgument(std::string_view argument, CommandLine& line) {
  StartOptions& start = line.Start;
  if (argument == "-h" || argument == "--help") {
    line.Action = CommandLineAction::ShowHelp;
  } else if (argument == "--version") {
    line.Action = CommandLineAction::ShowVersion;
  } else if (argument == "--window") {
    line.Frontend = FrontendChoice::Window;
  } else if (argument == "--terminal") {
    line.Frontend = FrontendChoice::Terminal;
  } else if (argument == "--headless") {
    line.Frontend = FrontendChoice::Headless;
  } else if (argument == "--lines") {
    line.Frontend = FrontendChoice::Lines;
  } else if (argument == "--fast") {
    start.Fast = true;
  } else if (argument == "--recover") {
    start.Recover = true;
  } else if (argument == "--no-recovery") {
    start.KeepRecoveryFiles = false;
  } else if (argument.starts_with("-")) {
    line.Action = CommandLineAction::Refuse;
    line.Refusal = "unknown option " + std::string(argument);
  } else if (IsDosOption(argument)) {
    // Joins with single blanks: "/L:BRAIN" then "/A" gives "/L:BRAIN /A".
    if (!start.DosOptions.empty()) start.DosOptions += ' ';
    start.DosOptions += argument;
  } else if (start.VocabularyFile.empty()) {
    start.VocabularyFile = argument;
  } else {
    line.Action = CommandLineAction::Refuse;
    line.Refusal = "one vocabulary file at a time (" + start.VocabularyFile + ", " + std::string(argument) + ")";
  }
  // Help and version stop the reading just as a refusal does, so arguments after them are never
  // looked at.
  return line.Action == CommandLineAction::Run;
}

bool IsMapOption(std::string_view argument) {
  return argument == "--map" || argument == "--around" || argument == "--depth" || argument == "--top";
}

std::optional<int> ReadCount(std::string_view text) {
  int count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // Rejects "", "12x" (not all of it read), "-3", and numbers too large for int (from_chars
  // reports an error); "0" is accepted.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count < 0) return std::nullopt;
  return count;
}

bool Refuse(CommandLine& line, std::string refusal) {
  line.Action = CommandLineAction::Refuse;
  line.Refusal = std::move(refusal);
  return false;
}

// Takes --map or one of the options that choose its words, and the value
// that follows it (i moves past it); false when it ends the reading.
bool TakeMapOption(int argc, const char* const* argv, int& i, CommandLine& line) {
  std::string_view option = argv[i];
  // Null when the option is the last argument.
  const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
  WordMapChoice& choice = line.MapChoice;
  if (option == "--map") {
    line.WordMap = true;
  } else if (option == "--top") {
    // The number may be left out, and the next argument is then the file.
    std::optional<int> top = value ? ReadCount(value) : std::nullopt;
    choice.Top = top.value_or(kWordMapDefaultTop);
    // "--top 30" sets 30 and skips the value; "--top BRAIN.KV" leaves i alone, so BRAIN.KV is read
    // next as the vocabulary file.
    if (top) ++i;
  } else if (!value) {
    return Refuse(line, std::string(option) + " needs a value");
  } else if (option == "--around") {
    // The word is taken as typed, with no check that it is a word.
    choice.Around = argv[++i];
  } else if (std::optional<int> depth = ReadCount(value)) {
    choice.Depth = *depth;
    ++i;
  } else {
    return Refuse(line, "--depth needs a number of links, not " + std::string(value));
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool choosesWords = false;
  for (int i = 1; i < argc; ++i) {
    bool forMap = IsMapOption(argv[i]);
    // Set by any map option other than --map itself, wherever it stands, so "--top 5 --map F" is
    // accepted, because the check waits until every argument is read.
    choosesWords = choosesWords || (forMap && std::string_view(argv[i]) != "--map");
    // A refusal, help or version returns at once, so the checks after the loop are skipped.
    if (!(forMap ? TakeMapOption(argc, argv, i, line) : TakeArgument(argv[i], line))) return line;
  }
  // If both checks below fail, the second refusal's text replaces the first.
  if (choosesWords && !line.WordMap) Refuse(line, "--around, --depth and --top go with --map");
  if (line.WordMap && line.Start.VocabularyFile.empty() && !line.Start.Recover) {
    Refuse(line, "--map needs a vocabulary file (kivo --map FILE, or kivo --map --recover)");
  }
  return line;
}

}  // namespace kivo
