// The window front-end as a shared module (kivo-window.so): the program
// loads it only when the window is chosen.
#include "frontends/frontend.h"

extern "C" kivo::Frontend* kivo_make_frontend(std::string& whyNot) {
  return kivo::MakeWindowFrontend(whyNot).release();
}
