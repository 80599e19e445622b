// The web edition's entry point: the conversation in the page, with no
// command line. The page has mounted the program's folder (kept in the
// browser's storage) and made it the current directory before main runs.
#include <emscripten.h>
#include <sys/stat.h>

#include "engine/program.h"
#include "frontends/frontend.h"

int main() {
  // A page has no parent process to inherit a file-creation mask from, and
  // emscripten starts with 0777, which would give every saved file mode 000:
  // unreadable by the next #LOAD. The usual mask of a desktop session:
  umask(022);
  return kivo::RunWebProgram();
}

// What the page calls while the program waits for a key.
extern "C" {

// "Start again" after the program has ended: runs it afresh, without
// reloading the page.
EMSCRIPTEN_KEEPALIVE void kivo_web_start_again() {
  if (!kivo::RunningWebProgram()) kivo::RunWebProgram();
}

// Whether the conversation holds words that no file keeps yet.
EMSCRIPTEN_KEEPALIVE int kivo_web_has_unsaved_words() {
  const kivo::ProgramRun* run = kivo::RunningWebProgram();
  return run && run->HasUnsavedWords() ? 1 : 0;
}

// Keeps unsaved words in a recovery file, as the program does when it ends
// (the page is being hidden or closed); 1 when one was written.
EMSCRIPTEN_KEEPALIVE int kivo_web_keep_unsaved_words() {
  kivo::ProgramRun* run = kivo::RunningWebProgram();
  return run && run->KeepUnsavedWordsWhileRunning() ? 1 : 0;
}

// The page's "fast loading" setting (what --fast does), given at the first
// key wait and whenever it changes: the pacing of loads and saves is left
// out, or back as it was measured at start.
EMSCRIPTEN_KEEPALIVE void kivo_web_set_fast_loading(int fast) {
  if (kivo::ProgramRun* run = kivo::RunningWebProgram()) run->SetFastLoading(fast != 0);
}

}  // extern "C"
