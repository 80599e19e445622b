#include "console/frontend.h"

namespace kivo {

// Not written yet: no terminal front-end.
std::unique_ptr<Frontend> MakeTerminalFrontend() { return nullptr; }

}  // namespace kivo
