// Error numbers and their messages.
#include "shell/error_table.h"

namespace kivo {

std::string ErrorText(int /*number*/) { return "Unprintable error"; }

void RaiseError(int number) { throw RaisedError{number}; }

}  // namespace kivo
