// The command line: which front-end, what to load at start, and the options
// that print and exit.
//
// "/L:NAME" and "/A" are read exactly as the program always read them: the
// arguments that begin with "/L:" or "/A" are joined by single blanks and
// scanned for them. Any other argument that does not begin with "-" names a
// vocabulary file to load at start (at most one).
#pragma once

#include <string>

#include "engine/startup.h"
#include "storage/word_map.h"

namespace kivo {

enum class FrontendChoice { Automatic, Window, Terminal, Headless, Lines };
enum class CommandLineAction { Run, ShowHelp, ShowVersion, Refuse };

struct CommandLine {
  CommandLineAction Action = CommandLineAction::Run;
  FrontendChoice Frontend = FrontendChoice::Automatic;
  StartOptions Start;
  std::string Refusal;   // Refuse: what is wrong, e.g. "unknown option -x"
  bool WordMap = false;        // --map: print the vocabulary as a graph instead of running
  WordMapChoice MapChoice;     // its words; `Around` as typed (UTF-8)
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

extern const char* const kUsage;     // --help, and after a refusal
extern const char* const kVersion;   // --version

}  // namespace kivo
