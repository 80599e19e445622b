// The machine's error numbers and their messages, and raising an error.
#pragma once

#include <string>

namespace kivo {

// An error on its way to the handling in force; caught at the loop head.
struct RaisedError {
  int Number;
};

constexpr int kErrorSubscriptOutOfRange = 9;
constexpr int kErrorFileNotFound = 53;
constexpr int kErrorDeviceIo = 57;
constexpr int kErrorFileAlreadyExists = 58;

// The message for an error number, or "Unprintable error".
std::string ErrorText(int number);
[[noreturn]] void RaiseError(int number);

}  // namespace kivo
