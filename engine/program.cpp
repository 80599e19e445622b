#include "engine/program.h"

#include <string>

#include "console/keyboard.h"
#include "engine/program_end.h"
#include "storage/recovery_file.h"

namespace kivo {

namespace {

// Runs on the program's thread on every way out, never in a signal handler.
void FinishRun(ConversationState& state) {
  // A save that was cut short must leave neither a temporary nor a half
  // file; the target is untouched until the save completes.
  state.OpenFile.Discard();
  std::string path = KeepUnsavedWords(state);
  if (!path.empty()) state.ExitNotices.push_back("unsaved words kept in " + path + " (kivo --recover loads them)");
}

}  // namespace

void RunProgram(ConversationState& state, const StartOptions& options) {
  try {
    StartUp(state, options);
    RunConversation(state);
  } catch (const KeyboardInterrupt&) {
    FinishRun(state);
    throw ProgramEnd{0};
  } catch (...) {
    FinishRun(state);
    throw;
  }
}

}  // namespace kivo
