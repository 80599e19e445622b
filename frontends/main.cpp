// Kivotalk: the program's entry point. Reads the command line, chooses a
// front-end and runs the program in it.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "engine/program.h"
#include "frontends/command_line.h"
#include "frontends/frontend_modules.h"
#include "frontends/program_host.h"
#include "console/error_numbers.h"
#include "storage/path_resolution.h"
#include "storage/vocabulary_file.h"
#include "storage/word_map.h"

namespace {

// Without a display there is no window to try (DisplayNamed), and without a
// terminal on both ends no terminal: the automatic choice then does not even
// load their modules (and with them SDL2 or ncursesw). The modules check the
// same again.
bool OnTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

// The front-end to run in: the one asked for, or the window, else the
// terminal, else headless. Null, with the reason, when the one asked for
// cannot be used here.
kivo::LoadedFrontend ChooseFrontend(kivo::FrontendChoice choice) {
  switch (choice) {
    case kivo::FrontendChoice::Window:
      if (!kivo::DisplayNamed()) return {nullptr, kivo::kNoDisplay};
      return kivo::LoadFrontendModule(kivo::FrontendModule::Window);
    case kivo::FrontendChoice::Terminal:
      return kivo::LoadFrontendModule(kivo::FrontendModule::Terminal);
    case kivo::FrontendChoice::Headless:
      return {kivo::MakeHeadlessFrontend(), {}};
    case kivo::FrontendChoice::Lines:
      return {kivo::MakeLinesFrontend(), {}};
    case kivo::FrontendChoice::Automatic:
      break;
  }
  if (kivo::DisplayNamed()) {
    auto window = kivo::LoadFrontendModule(kivo::FrontendModule::Window);
    if (window.Frontend) return window;
    // A display was named, so a window was expected: say why there is none.
    std::fprintf(stderr, "kivo: no window: %s\n", window.WhyNot.c_str());
  }
  if (OnTerminal()) {
    if (auto terminal = kivo::LoadFrontendModule(kivo::FrontendModule::Terminal); terminal.Frontend) return terminal;
  }
  return {kivo::MakeHeadlessFrontend(), {}};
}

// --map: the vocabulary file's words as a DOT graph on standard output,
// without a front-end. The file (given, or the recovery file chosen) is
// named as at start-up.
int PrintWordMap(const kivo::StartOptions& start, kivo::WordMapChoice choice) {
  const std::string& typed = start.VocabularyFile;
  const std::string named = kivo::ApplyDefaultExtension(typed);
  auto words = std::make_unique<kivo::VocabularyTable>(kivo::kWordCapacity);
  auto questions = std::make_unique<kivo::VocabularyTable>(kivo::kQuestionWordCapacity);
  try {
    kivo::ReadVocabularyFile(kivo::ResolvePath(typed, named), *words, *questions);
  } catch (const kivo::RaisedError& error) {
    std::fprintf(stderr, "kivo: %s: %s\n", typed.c_str(), kivo::ErrorText(error.Number).c_str());
    return 1;
  }
  const std::string typedAround = choice.Around;
  choice.Around = kivo::WordFromUtf8(typedAround);
  if (!choice.Around.empty() && !kivo::VocabularyHolds(*words, *questions, choice.Around)) {
    std::fprintf(stderr, "kivo: %s does not hold the word %s\n", typed.c_str(), typedAround.c_str());
    return 1;
  }
  if (choice.Around.empty() && choice.Top == 0 && words->Count() + questions->Count() > kivo::kWordMapDefaultTop) {
    std::fprintf(stderr, "kivo: %d words make a dense map; --top draws the %d with most links\n",
                 words->Count() + questions->Count(), kivo::kWordMapDefaultTop);
  }
  std::string dot = kivo::WordMapDot(*words, *questions, choice);
  if (std::fwrite(dot.data(), 1, dot.size(), stdout) != dot.size() || std::fflush(stdout) != 0) {
    std::perror("kivo: standard output");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kivo::CommandLine line = kivo::ParseCommandLine(argc, argv);
  switch (line.Action) {
    case kivo::CommandLineAction::ShowHelp:
      std::fputs(kivo::kUsage, stdout);
      return 0;
    case kivo::CommandLineAction::ShowVersion:
      std::fputs(kivo::kVersion, stdout);
      return 0;
    case kivo::CommandLineAction::Refuse:
      std::fprintf(stderr, "kivo: %s\n", line.Refusal.c_str());
      std::fputs(kivo::kUsage, stderr);
      return 2;
    case kivo::CommandLineAction::Run:
      break;
  }
  if (line.Frontend == kivo::FrontendChoice::Lines) {
    // The file named is the bridge's own: read at start, written back at
    // the end. No pacing, and no copy of the words at each line: the end
    // never has to wait for the program.
    line.Start.KeptFile = std::exchange(line.Start.VocabularyFile, {});
    line.Start.Fast = true;
    line.Start.CopyAtPrompts = false;
  }
  if (line.Start.Recover) {
    if (std::string problem = kivo::ChooseRecoveryFile(line.Start); !problem.empty()) {
      std::fprintf(stderr, "kivo: %s\n", problem.c_str());
      return 1;
    }
    // Said now, before a terminal front-end takes the screen: the line is
    // then still there when the terminal is given back.
    std::fprintf(stderr, "kivo: loading the newest recovery file, %s\n", line.Start.VocabularyFile.c_str());
  }
  if (line.WordMap) return PrintWordMap(line.Start, line.MapChoice);

  auto [frontend, whyNot] = ChooseFrontend(line.Frontend);
  if (!frontend) {
    std::fprintf(stderr, "kivo: the %s cannot be used here%s%s\n",
                 line.Frontend == kivo::FrontendChoice::Window ? "window" : "terminal", whyNot.empty() ? "" : ": ",
                 whyNot.c_str());
    return 1;
  }

  kivo::ProgramRun run(line.Start);
  kivo::ProgramHost host;
  return host.Run(*frontend, run);
}
