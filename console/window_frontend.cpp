#include "console/frontend.h"

namespace kivo {

// Not written yet: no window front-end.
std::unique_ptr<Frontend> MakeWindowFrontend() { return nullptr; }

}  // namespace kivo
