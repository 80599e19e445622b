// What the commands of a running program share, in four parts, each with
// its one owner:
//   VocabularyState  the two tables and their kept copy (the learner, the
//                    vocabulary commands, the recovery of unsaved words)
//   ScreenStyle      the colours and where the pages come from (#COLOUR,
//                    the screens)
//   FileSession      the one open file and what the file commands know of it
//                    (#LOAD, #SAVE, #TEXT, #COPY, the file-error handling)
//   TurnState        the line of this turn and the last reply (the loop)
// A command takes the parts it uses; the conversation loop holds them all.
#pragma once

#include <string>
#include <vector>

#include "console/text_screen.h"
#include "engine/conversation_events.h"
#include "engine/kept_vocabulary.h"
#include "engine/vocabulary.h"
#include "storage/record_file.h"

namespace kivo {

struct VocabularyState {
  VocabularyTable WordTable{kWordCapacity};
  VocabularyTable QuestionWordTable{kQuestionWordCapacity};
  KeptVocabulary Kept;              // the tables as last loaded, saved or kept
  bool KeepsRecoveryFiles = false;  // unsaved words go to recovery files (the program turns this on)
};

constexpr int kDefaultUserColour = kGrey;
constexpr int kDefaultProgramColour = kYellow;
constexpr int kDefaultBackColour = kBlue;

struct ScreenStyle {
  int UserColour = kDefaultUserColour;
  int ProgramColour = kDefaultProgramColour;
  int BackColour = kDefaultBackColour;
  // "/A": the version and help pages are drawn when asked for, on a scratch
  // page, instead of being prepared at start-up.
  bool PagesOnDemand = false;
};

// Which handling receives a raised error.
enum class ErrorHandling { General, File };

// The pause after each row of a load or a save, measured at start-up.
struct Pacing {
  long long PauseCount = 0;
  double SecondsPerCount = 0;
};

struct FileSession {
  RecordFile OpenFile;            // the one open file (the import file while importing)
  ErrorHandling Handling = ErrorHandling::General;
  std::string FileName;           // the file #LOAD or #SAVE works on; at start-up, the "/L:" name
  std::string ErrorFileName;      // the file that the running file command names in its messages
  std::string ImportFileName;
  bool ImportActive = false;      // the loop takes its lines from OpenFile
  int ProgressPhase = 1;          // the spinner's step, 1 to 4, never reset
  Pacing Pace;
};

struct TurnState {
  std::string CurrentLine;
  std::string LastReply;
  bool StartingUp = false;        // until the first turn (and the "/L:" load) is done
  bool GreetingPending = false;
};

struct ConversationState {
  VocabularyState Vocabulary;
  ScreenStyle Style;
  FileSession Files;
  TurnState Turn;
  std::vector<std::string> ExitNotices;                    // for standard error once the front-end is gone
  ConversationEvents* Events = &NoConversationEvents();   // never null
};

}  // namespace kivo
