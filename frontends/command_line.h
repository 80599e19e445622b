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

enum class FrontendChoice { Automatic, Window, Terminal, Headless };

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  FrontendChoice frontend = FrontendChoice::Automatic;
  StartOptions start;
  std::string refusal;   // Refuse: what is wrong, e.g. "unknown option -x"
  bool wordMap = false;        // --map: print the vocabulary as a graph instead of running
  WordMapChoice mapChoice;     // its words; `around` as typed (UTF-8)
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

extern const char* const kUsage;     // --help, and after a refusal
extern const char* const kVersion;   // --version

}  // namespace kivo
