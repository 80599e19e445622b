// The web edition's entry point: the conversation in the page, with no
// command line. The page has mounted the program's folder (kept in the
// browser's storage) and made it the current directory before main runs.
#include <sys/stat.h>

#include "frontends/frontend.h"

int main() {
  // A page has no parent process to inherit a file-creation mask from, and
  // emscripten starts with 0777, which would give every saved file mode 000:
  // unreadable by the next #LOAD. The usual mask of a desktop session:
  umask(022);
  return kivo::RunWebProgram();
}
