// The window and the terminal live in shared modules beside the program
// (kivo-window.so, kivo-terminal.so; installed in PREFIX/lib/kivotalk/
// frontends), so that SDL2 and ncursesw, and the
// dozens of libraries they pull in, are mapped only when their front-end is
// chosen. A headless run maps none of them.
#pragma once

#include <memory>
#include <string>

#include "frontends/frontend.h"

namespace kivo {

enum class FrontendModule { Window, Terminal };

struct LoadedFrontend {
  // Null when the front-end cannot be used here.
  std::unique_ptr<kivo::Frontend> Frontend;
  // Why: the module could not be loaded (not found, or a library it needs
  // is missing), or its front-end declined ("standard input is not a
  // terminal", the display's own reason).
  std::string WhyNot;
};

// Finds the module beside the program (see ModuleSearchPaths) and asks it
// for its front-end. The module stays loaded for the rest of the run.
LoadedFrontend LoadFrontendModule(FrontendModule module);

}  // namespace kivo
