// Error numbers and their messages, and raising an error.
#pragma once

#include <string>

namespace kivo {

// An error on its way to the handling in force; caught at the loop head.
struct RaisedError {
  int number;
};

// Thrown to go straight back to the loop head without the dispatcher's
// tidying (a command that ends early, or the answer N to the overwrite
// question).
struct BackToLoopHead {};

constexpr int kErrorSubscriptOutOfRange = 9;
constexpr int kErrorFileNotFound = 53;
constexpr int kErrorDeviceIo = 57;
constexpr int kErrorFileAlreadyExists = 58;

// The message for an error number, or "Unprintable error".
std::string ErrorText(int number);
[[noreturn]] void RaiseError(int number);

}  // namespace kivo
