// The state of a running program and the conversation loop.
#pragma once

#include <string>
#include <vector>

#include "engine/conversation_events.h"
#include "engine/kept_vocabulary.h"
#include "engine/vocabulary.h"
#include "storage/record_file.h"

namespace kivo {

// Which handling receives a raised error.
enum class ErrorHandling { General, File };

struct ConversationState {
  VocabularyTable WordTable{kWordCapacity};
  VocabularyTable QuestionWordTable{kQuestionWordCapacity};

  std::string CurrentLine;
  std::string LastReply;
  int UserColour = 7;
  int ProgramColour = 14;
  int BackColour = 1;
  bool ImportActive = false;
  bool StartingUp = false;
  bool GreetingPending = false;
  std::string FileName;
  bool PagesOnDemand = false;
  long long PauseCount = 0;
  double SecondsPerCount = 0;   // measured by the speed calibration, for the pacing pause
  int EchoRow = 0;
  bool KeepEcho = false;

  ErrorHandling Handling = ErrorHandling::General;
  std::string ErrorFileName;    // the file that the running file command names in its messages
  std::string ImportFileName;
  int ProgressPhase = 1;        // 1 to 4, never reset
  RecordFile OpenFile;          // the one open file (the import file while importing)

  bool KeepsRecoveryFiles = false;        // write recovery files (the program turns this on)
  KeptVocabulary Kept;                    // the tables as last loaded, saved or kept
  std::vector<std::string> ExitNotices;   // for standard error once the front-end is gone

  ConversationEvents* Events = &NoConversationEvents();   // never null
};

// Runs the conversation for ever; returns only by ProgramEnd (see program_end.h).
// Once a front-end interrupted the keyboard, it ends by KeyboardInterrupt
// instead, at the next turn or key wait.
void RunConversation(ConversationState& state);
// One turn from the loop head (for tests): reads a line or an import item,
// and learns, answers or dispatches it. Errors are reported inside.
void ConversationTurn(ConversationState& state);

}  // namespace kivo
