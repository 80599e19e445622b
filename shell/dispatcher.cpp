/*
 * Holds the shell's # commands and runs the one that a typed line starts with. The table's
 * constructor rejects any word that begins another (or repeats it), so a prefix match names at
 * most one command and the order of the table never decides. DispatchCommand passes the body the
 * text after the word, restores the user's colours, and then blanks the echoed row unless the body
 * returns Keep.
 */
#include "shell/dispatcher.h"

#include <stdexcept>
#include <string>

#include "console/text_screen.h"
#include "shell/screens.h"

namespace kivo {

namespace {
constexpr int kEchoEraseWidth = 49;
}  // namespace

CommandTable::CommandTable(std::vector<Command> commands) : commands_(std::move(commands)) {
  for (const Command& command : commands_) {
    // Each word is at least "#" plus one character, and each command has a body to call.
    if (command.Word.size() < 2 || command.Word[0] != '#' || command.Body == nullptr) {
      throw std::logic_error("a command needs a word that begins with # and a body");
    }
    for (const Command& other : commands_) {
      if (&other != &command && other.Word.starts_with(command.Word)) {
        throw std::logic_error("the command word " + std::string(command.Word) + " begins " +
                               std::string(other.Word) + ": a line would name both");
      }
    }
  }
}

const Command* CommandTable::Find(std::string_view line) const {
  for (const Command& command : commands_) {
    if (line.starts_with(command.Word)) return &command;
  }
  return nullptr;
}

void DispatchCommand(const CommandTable& commands, ConversationState& state) {
  TextScreen& screen = Screen();
  // The line reader has ended the line, so the echo is on the row above;
  // at start-up nothing was echoed.
  const int row = screen.CursorRow();
  int echoRow = row - 1;
  // The row above is used only if it lies inside the conversation area; otherwise the current row
  // is blanked.
  if (state.Turn.StartingUp || echoRow < kConversationTop) echoRow = row;

  EchoedLine echo = EchoedLine::Erase;
  const std::string& line = state.Turn.CurrentLine;
  if (const Command* command = commands.Find(line)) {
    echo = command->Body(state, std::string_view(line).substr(command->Word.size()));
  }

  UseUserColours(state.Style);
  if (echo == EchoedLine::Keep) return;
  // Replace blanks the top conversation row instead of the echoed row.
  if (echo == EchoedLine::Replace) echoRow = kConversationTop;
  // Blank the echoed command so the next prompt takes its place.
  screen.MoveCursor(echoRow, 1);
  screen.PrintText(std::string(kEchoEraseWidth, ' '), Ending::NewLine);
  // Moving back after the blank line lets the next prompt start at column 1 of the erased row.
  screen.MoveCursor(echoRow, 1);
}

}  // namespace kivo
