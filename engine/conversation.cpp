#include "engine/conversation.h"

#include <string>
#include <utility>

#include "console/ascii.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "engine/learner.h"
#include "engine/reply.h"
#include "shell/dispatcher.h"
#include "shell/error_table.h"
#include "shell/errors.h"
#include "shell/screens.h"
#include "storage/text_import.h"

namespace kivo {

namespace {

constexpr const char* kGreeting = " KIVO : Hi There!, type #QUIT to EXIT or #? for HELP";
constexpr const char* kUserPrompt = " USER: ";
constexpr const char* kSpeakerTag = " KIVO: ";
constexpr int kLastConversationRow = 22;

void Dispatch(ConversationState& state, const char* line) {
  state.CurrentLine = line;
  DispatchCommand(state);
}

void PrintReply(ConversationState& state) {
  TextScreen& screen = Screen();
  screen.SetColour(state.ProgramColour, state.BackColour);
  screen.PrintText(kSpeakerTag);
  screen.PrintText(state.LastReply, Ending::NewLine);
  state.Events->ReplyMade(state.LastReply);
}

// Gets this turn's line: from the keyboard, or the next import item. Returns
// false when the turn already ended (the screen was full and got cleared).
bool ReadTurnLine(ConversationState& state) {
  TextScreen& screen = Screen();
  if (state.ImportActive) {
    state.CurrentLine = NextImportItem(state);
    return true;
  }
  if (screen.CursorRow() > kLastConversationRow) {
    Dispatch(state, "#CLS");
    return false;
  }
  screen.SetColour(state.UserColour, state.BackColour);
  state.Events->PromptShown();
  state.CurrentLine = ReadLine(kUserPrompt);
  state.Events->LineTaken(state.CurrentLine);
  return true;
}

// Kept out of ConversationTurn's try block: in the web edition, where an
// exception is caught through the page's script, every call made inside a
// try block goes out through the script and back, and an import makes
// several such calls per item; one call to this function makes one.
[[gnu::noinline]] void TurnBody(ConversationState& state) {
  TextScreen& screen = Screen();

  // The load that "/L:" asked for runs once, before the greeting.
  if (state.StartingUp && !state.FileName.empty()) {
    Dispatch(state, "#LOAD");
    state.StartingUp = false;
    return;
  }
  state.StartingUp = false;
  state.FileName.clear();

  if (state.GreetingPending) {
    screen.SetForeground(state.ProgramColour);
    screen.PrintText(kGreeting, Ending::NewLine);
    state.GreetingPending = false;
  }
  screen.SetColour(state.UserColour, state.BackColour);

  if (state.ImportActive && ImportAtEnd(state)) FinishImport(state);
  if (!ReadTurnLine(state)) return;

  // An empty line teaches nothing but still gets an answer.
  if (!state.CurrentLine.empty()) {
    state.CurrentLine += ' ';
    // Import items come upper-cased: the import upper-cases its whole text.
    if (!state.ImportActive) state.CurrentLine = AsciiUpperCase(std::move(state.CurrentLine));
    if (!state.ImportActive && state.CurrentLine[0] == '#') {
      DispatchCommand(state);
      return;
    }
    LearnLine(state.CurrentLine, state.WordTable, state.QuestionWordTable);
    if (state.ImportActive) return;
  }

  // Even an import answers an empty item while nothing at all is known.
  bool nothingKnown = state.WordTable.Count() == 0 && state.QuestionWordTable.Count() == 0;
  if (state.ImportActive && !nothingKnown) return;
  state.LastReply = nothingKnown ? std::string(kNoWordsReply)
                                 : ComposeReply(state.WordTable, state.QuestionWordTable);
  PrintReply(state);
}

// Sends a raised error to the handling in force. Whatever happens while it is
// reported, the loop head is reached with the general handling in force.
void ReportAtLoopHead(ConversationState& state, int number) {
  try {
    HandleRaisedError(state, number);
  } catch (const RaisedError& again) {
    state.Handling = ErrorHandling::General;
    try {
      ReportError(state, again.number);
    } catch (const RaisedError&) {
    } catch (const BackToLoopHead&) {
    }
  } catch (const BackToLoopHead&) {
  }
  state.Handling = ErrorHandling::General;
  // A failed start-up load is not tried again.
  state.StartingUp = false;
}

}  // namespace

ConversationEvents& NoConversationEvents() {
  static ConversationEvents silent;
  return silent;
}

void ConversationTurn(ConversationState& state) {
  try {
    TurnBody(state);
  } catch (const RaisedError& error) {
    ReportAtLoopHead(state, error.number);
  } catch (const BackToLoopHead&) {
  }
}

void RunConversation(ConversationState& state) {
  for (;;) {
    // An import learns item after item without waiting for a key.
    Keyboard().ThrowIfInterrupted();
    ConversationTurn(state);
  }
}

}  // namespace kivo
