// The command table and the dispatcher, which runs the command a "#" line
// names and then tidies the echoed line.
//
// A command is one entry: its word and its body. The body returns what
// becomes of the echoed command line; nothing else is shared between a
// command and the dispatcher. A line names a command when it begins with the
// command's word, whatever follows; the table refuses, when it is made, a
// word that begins another, so that a line names at most one command.
#pragma once

#include <string_view>
#include <vector>

#include "engine/conversation_state.h"

namespace kivo {

// What becomes of the echoed command line once its command is done.
enum class EchoedLine {
  Erase,     // blanked: the next prompt takes its row
  Keep,      // left, with whatever the command printed below it
  Replace,   // the command cleared the conversation: the next prompt takes its first row
};

struct Command {
  std::string_view Word;   // with its "#", upper case
  // `argument` is what follows the word on the line (the blank typed after
  // the word included).
  EchoedLine (*Body)(ConversationState& state, std::string_view argument);
};

class CommandTable {
 public:
  // Throws std::logic_error when a word is empty, lacks its "#", or begins another.
  explicit CommandTable(std::vector<Command> commands);
  // The command that `line` names, or null.
  const Command* Find(std::string_view line) const;

 private:
  std::vector<Command> commands_;
};

// Runs the command that CurrentLine names, if any (at start-up, the line is
// not echoed), and tidies the echoed line as the command asks.
void DispatchCommand(const CommandTable& commands, ConversationState& state);

}  // namespace kivo
