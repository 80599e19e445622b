// A system call that a signal interrupted before it did anything fails with
// EINTR; that says nothing about the disk, so the call is simply made again.
// close is the exception: on this system the descriptor is gone even then,
// and a second close could close a descriptor opened meanwhile.
#pragma once

#include <cerrno>

namespace kivo {

// Makes `call` again for as long as it fails with EINTR; returns its result.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace kivo
