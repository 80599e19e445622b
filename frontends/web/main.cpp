// The web edition's entry point: the conversation in the page, with no
// command line. The page has mounted the program's folder (kept in the
// browser's storage) and made it the current directory before main runs.
#include <emscripten.h>
#include <sys/stat.h>

#include <memory>

#include "engine/program.h"
#include "frontends/frontend.h"
#include "storage/recovery_file.h"

namespace {

// The conversation's state, for the page's questions about unsaved words.
kivo::ConversationState* TheState = nullptr;

}  // namespace

int main() {
  // A page has no parent process to inherit a file-creation mask from, and
  // emscripten starts with 0777, which would give every saved file mode 000:
  // unreadable by the next #LOAD. The usual mask of a desktop session:
  umask(022);
  std::unique_ptr<kivo::Frontend> frontend = kivo::MakeWebFrontend();
  // The state lives for the whole run, as in the native program.
  auto state = std::make_unique<kivo::ConversationState>();
  TheState = state.get();
  return frontend->Run([&state] { kivo::RunProgram(*state, kivo::StartOptions{}); });
}

// What the page calls while the program waits for a key.
extern "C" {

// Whether the conversation holds words that no file keeps yet.
EMSCRIPTEN_KEEPALIVE int kivo_web_has_unsaved_words() {
  return TheState && TheState->KeepsRecoveryFiles &&
                 TheState->Kept.HasUnkeptWords(TheState->WordTable, TheState->QuestionWordTable)
             ? 1
             : 0;
}

// Keeps unsaved words in a recovery file, as the program does when it ends
// (the page is being hidden or closed); 1 when one was written.
EMSCRIPTEN_KEEPALIVE int kivo_web_keep_unsaved_words() {
  return TheState && !kivo::KeepUnsavedWords(*TheState).empty() ? 1 : 0;
}

// The page's "fast loading" setting (what --fast does), given at the first
// key wait and whenever it changes: the pacing of loads and saves is left
// out, or back as it was measured at start.
EMSCRIPTEN_KEEPALIVE void kivo_web_set_fast_loading(int fast) {
  static long long pacedCount = 0;
  if (!TheState) return;
  if (fast) {
    if (TheState->PauseCount > 0) pacedCount = TheState->PauseCount;
    TheState->PauseCount = 0;
  } else if (pacedCount > 0) {
    TheState->PauseCount = pacedCount;
  }
}

}  // extern "C"
