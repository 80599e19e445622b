// The program's "#" commands, put together in one table: each entry names
// its word and hands its body the parts of the state it uses. Adding a
// command means its body (in shell/), its entry here, its test and its line
// in the manual and the help page.
#pragma once

#include "shell/dispatcher.h"

namespace kivo {

// Made once, at first use; a word that begins another stops the program there.
const CommandTable& ConversationCommands();

}  // namespace kivo
