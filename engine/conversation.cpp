#include "engine/conversation.h"

#include <string>
#include <utility>

#include "console/ascii.h"
#include "console/error_numbers.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "engine/learner.h"
#include "engine/reply.h"
#include "shell/errors.h"
#include "shell/file_errors.h"
#include "shell/import_command.h"
#include "shell/screens.h"

namespace kivo {

namespace {

constexpr const char* kGreeting = " KIVO : Hi There!, type #QUIT to EXIT or #? for HELP";
constexpr const char* kUserPrompt = " USER: ";
constexpr const char* kSpeakerTag = " KIVO: ";

void Dispatch(ConversationState& state, const CommandTable& commands, const char* line) {
  state.Turn.CurrentLine = line;
  DispatchCommand(commands, state);
}

void PrintReply(ConversationState& state) {
  TextScreen& screen = Screen();
  screen.SetColour(state.Style.ProgramColour, state.Style.BackColour);
  screen.PrintText(kSpeakerTag);
  screen.PrintText(state.Turn.LastReply, Ending::NewLine);
  state.Events->ReplyMade(state.Turn.LastReply);
}

// Gets this turn's line: from the keyboard, or the next import item. Returns
// false when the turn already ended (the screen was full and got cleared).
bool ReadTurnLine(ConversationState& state, const CommandTable& commands) {
  TextScreen& screen = Screen();
  if (state.Files.ImportActive) {
    state.Turn.CurrentLine = NextImportItem(state.Files);
    return true;
  }
  if (screen.CursorRow() > kConversationBottom) {
    Dispatch(state, commands, "#CLS");
    return false;
  }
  UseUserColours(state.Style);
  state.Events->PromptShown();
  state.Turn.CurrentLine = ReadLine(kUserPrompt);
  state.Events->LineTaken(state.Turn.CurrentLine);
  return true;
}

// One turn: a typed line or one import item.
void OneTurn(ConversationState& state, const CommandTable& commands) {
  TextScreen& screen = Screen();
  TurnState& turn = state.Turn;
  FileSession& files = state.Files;
  VocabularyState& vocabulary = state.Vocabulary;

  // The load that "/L:" asked for runs once, before the greeting.
  if (turn.StartingUp && !files.FileName.empty()) {
    Dispatch(state, commands, "#LOAD");
    turn.StartingUp = false;
    return;
  }
  turn.StartingUp = false;
  files.FileName.clear();

  if (turn.GreetingPending) {
    screen.SetForeground(state.Style.ProgramColour);
    screen.PrintText(kGreeting, Ending::NewLine);
    turn.GreetingPending = false;
  }
  UseUserColours(state.Style);

  if (files.ImportActive && ImportAtEnd(files)) FinishImport(files, state.Style);
  if (!ReadTurnLine(state, commands)) return;

  // An empty line teaches nothing but still gets an answer.
  if (!turn.CurrentLine.empty()) {
    turn.CurrentLine += ' ';
    // Import items come upper-cased: the import upper-cases its whole text.
    if (!files.ImportActive) turn.CurrentLine = AsciiUpperCase(std::move(turn.CurrentLine));
    if (!files.ImportActive && turn.CurrentLine[0] == '#') {
      DispatchCommand(commands, state);
      return;
    }
    LearnLine(turn.CurrentLine, vocabulary.WordTable, vocabulary.QuestionWordTable);
    if (files.ImportActive) return;
  }

  // Even an import answers an empty item while nothing at all is known.
  const bool nothingKnown = vocabulary.WordTable.Count() == 0 && vocabulary.QuestionWordTable.Count() == 0;
  if (files.ImportActive && !nothingKnown) return;
  turn.LastReply = ComposeReply(vocabulary.WordTable, vocabulary.QuestionWordTable);
  PrintReply(state);
}

// A turn, and while an import goes on, the turns of its items one after
// another, each after a look for an interruption as at the loop head.
//
// Kept out of ConversationTurn's try block, and the items' turns with it:
// in the web edition, where an exception is caught through the page's
// script, every call made inside a try block goes out through the script
// and back. One call to this function makes one such trip for a whole
// import instead of one per item.
[[gnu::noinline]] void TurnBody(ConversationState& state, const CommandTable& commands) {
  for (;;) {
    OneTurn(state, commands);
    if (!state.Files.ImportActive) return;
    Keys().ThrowIfInterrupted();
  }
}

// Sends a raised error to the handling in force (general or file).
void HandleRaisedError(ConversationState& state, int number) {
  if (state.Files.Handling == ErrorHandling::File) {
    FileErrorHandler(state, number);
  } else {
    ReportError(state, number);
  }
}

// Sends a raised error to the handling in force. Whatever happens while it is
// reported, the loop head is reached with the general handling in force.
void ReportAtLoopHead(ConversationState& state, int number) {
  try {
    HandleRaisedError(state, number);
  } catch (const RaisedError& again) {
    state.Files.Handling = ErrorHandling::General;
    try {
      ReportError(state, again.Number);
    } catch (const RaisedError&) {
    }
  }
  state.Files.Handling = ErrorHandling::General;
  // A failed start-up load is not tried again.
  state.Turn.StartingUp = false;
}

}  // namespace

void ConversationTurn(ConversationState& state, const CommandTable& commands) {
  try {
    TurnBody(state, commands);
  } catch (const RaisedError& error) {
    ReportAtLoopHead(state, error.Number);
  }
}

void RunConversation(ConversationState& state, const CommandTable& commands) {
  for (;;) {
    Keys().ThrowIfInterrupted();
    ConversationTurn(state, commands);
  }
}

}  // namespace kivo
