// The terminal front-end as a shared module (kivo-terminal.so): the program
// loads it only when the terminal is chosen.
#include "frontends/frontend.h"

extern "C" kivo::Frontend* kivo_make_frontend(std::string& whyNot) {
  return kivo::MakeTerminalFrontend(whyNot).release();
}
