// Start-up: defaults, speed calibration, the command line, the screens.
#pragma once

#include <string>

#include "engine/conversation.h"

namespace kivo {

// What the command line asks of a run.
struct StartOptions {
  std::string dosOptions;       // the "/L:NAME" and "/A" arguments, joined by single blanks
  std::string vocabularyFile;   // a file to load at start, as "/L:" would ("" none); wins over "/L:"
  bool recover = false;         // load the newest recovery file (ChooseRecoveryFile names it)
  bool keepRecoveryFiles = true;
  bool fast = false;            // no pacing of load and save
  // The chat bridge's file: the tables are read from it before start-up
  // (when it exists) and written back to it, atomically, when the program
  // ends with words it does not hold yet.
  std::string keptFile;
  // A copy of the unsaved words at each prompt, for an end that cannot
  // wait for the program (see ProgramRun::KeepUnsavedWordsNow).
  bool copyAtPrompts = true;
};

// Reads "/L:NAME" and "/A" from the command line (the arguments joined by
// single blanks) into FileName and PagesOnDemand.
void ScanCommandLine(const std::string& commandLine, ConversationState& state);
// Measures the machine's speed into PauseCount and SecondsPerCount.
void CalibrateSpeed(ConversationState& state);
// Waits as long as counting to PauseCount takes (about 0.03 s); nothing when PauseCount <= 0.
void PacingPause(const ConversationState& state);
// Everything before the first loop turn: screens, "#VER".
void StartUp(ConversationState& state, const std::string& commandLine);
void StartUp(ConversationState& state, const StartOptions& options);
// For --recover: names the newest recovery file as the file to load.
// Returns "" or, when there is none, what to tell the user.
std::string ChooseRecoveryFile(StartOptions& options);

}  // namespace kivo
