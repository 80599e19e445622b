#include "shell/dispatcher.h"

#include <string>

#include "console/text_screen.h"
#include "shell/edit_commands.h"
#include "shell/errors.h"
#include "shell/info_commands.h"
#include "storage/load_save.h"
#include "storage/response_log.h"
#include "storage/text_import.h"

namespace kivo {

namespace {

struct CommandWord {
  const char* word;
  void (*body)(ConversationState&);
};

// Tested in this order; a word matches the start of the line on exactly its
// own characters, whatever follows. No word begins another, so at most one
// body runs for a line.
constexpr CommandWord kCommands[] = {
    {"#COLOUR", ChangeColours}, {"#COPY", CopyLastReply},       {"#TEXT", ImportText},
    {"#CORRECT", CorrectWord},  {"##", ShowWordCounts},         {"#LOAD", LoadVocabulary},
    {"#SAVE", SaveVocabulary},  {"#ERROR", ErrorCommand},       {"#SCREENS", ReviewPages},
    {"#QUIT", QuitProgram},     {"#VER", ShowVersion},          {"#NEW", EraseVocabulary},
    {"#CLS", ClearScreen},      {"#?", ShowHelp},               {"#LIST", ListWords},
};

constexpr int kEchoEraseWidth = 49;

bool StartsWith(const std::string& line, const char* word) {
  std::string_view w(word);
  return line.size() >= w.size() && line.compare(0, w.size(), w) == 0;
}

}  // namespace

void DispatchCommand(ConversationState& state) {
  TextScreen& screen = Screen();
  // The line reader has ended the line, so the echo is on the row above;
  // at start-up nothing was echoed.
  int row = screen.CursorRow();
  state.EchoRow = row - 1;
  if (state.StartingUp || state.EchoRow < 4) state.EchoRow = row;

  for (const CommandWord& command : kCommands) {
    if (StartsWith(state.CurrentLine, command.word)) command.body(state);
  }

  screen.SetColour(state.UserColour, state.BackColour);
  if (state.KeepEcho) {
    state.KeepEcho = false;
    return;
  }
  // Blank the echoed command so the next prompt takes its place.
  screen.MoveCursor(state.EchoRow, 1);
  screen.PrintText(std::string(kEchoEraseWidth, ' '), Ending::NewLine);
  screen.MoveCursor(state.EchoRow, 1);
}

}  // namespace kivo
