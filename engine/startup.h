// Start-up: defaults, speed calibration, the command line, the screens.
#pragma once

#include <string>

#include "engine/conversation_state.h"
#include "shell/dispatcher.h"

namespace kivo {

// What the command line asks of a run.
struct StartOptions {
  std::string DosOptions;       // the "/L:NAME" and "/A" arguments, joined by single blanks
  std::string VocabularyFile;   // a file to load at start, as "/L:" would ("" none); wins over "/L:"
  bool Recover = false;         // load the newest recovery file (ChooseRecoveryFile names it)
  bool KeepRecoveryFiles = true;
  bool Fast = false;            // no pacing of load and save
  // The chat bridge's file: the tables are read from it before start-up
  // (when it exists) and written back to it, atomically, when the program
  // ends with words it does not hold yet.
  std::string KeptFile;
  // A copy of the unsaved words at each prompt, for an end that cannot
  // wait for the program (see ProgramRun::KeepUnsavedWordsNow).
  bool CopyAtPrompts = true;
};

// Reads "/L:NAME" and "/A" from the command line (the arguments joined by
// single blanks): the name to load at start-up, and PagesOnDemand.
void ScanCommandLine(const std::string& commandLine, FileSession& files, ScreenStyle& style);
// Measures the machine's speed: the pacing of loads and saves.
Pacing CalibrateSpeed();
// Everything before the first loop turn: screens, "#VER".
void StartUp(ConversationState& state, const StartOptions& options, const CommandTable& commands);
// For --recover: names the newest recovery file as the file to load.
// Returns "" or, when there is none, what to tell the user.
std::string ChooseRecoveryFile(StartOptions& options);

}  // namespace kivo
