// Start-up: defaults, speed calibration, the command line, the screens.
#pragma once

#include <string>

#include "engine/conversation.h"

namespace kivo {

// Reads "/L:NAME" and "/A" from the command line (the arguments joined by
// single blanks) into FileName and PagesOnDemand.
void ScanCommandLine(const std::string& commandLine, ConversationState& state);
// Measures the machine's speed into PauseCount and SecondsPerCount.
void CalibrateSpeed(ConversationState& state);
// Waits as long as counting to PauseCount takes (about 0.03 s); nothing when PauseCount <= 0.
void PacingPause(const ConversationState& state);
// Everything before the first loop turn: screens, "#VER".
void StartUp(ConversationState& state, const std::string& commandLine);

}  // namespace kivo
