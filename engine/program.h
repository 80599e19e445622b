// The whole run of the program on its own thread: start-up, the
// conversation, and on every way out the recovery file.
#pragma once

#include "engine/conversation.h"
#include "engine/startup.h"

namespace kivo {

// Runs the program until it ends by "#QUIT", a front-end's end of input or a
// keyboard interrupt (a signal the front-end caught). Before it ends, a save
// cut short is dropped and unsaved words go to a recovery file; the exit
// notice for that lands in state.ExitNotices. Ends by throwing ProgramEnd
// (status 0 after an interrupt: the front-end knows the signal) or, for an
// unexpected failure, by rethrowing it.
void RunProgram(ConversationState& state, const StartOptions& options);

}  // namespace kivo
