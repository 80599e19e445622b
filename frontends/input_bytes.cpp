/*
 * A buffered reader of standard input whose waits also watch a pipe of its own, so that WakeUp
 * from another thread ends a wait with kWokenUp. NextLine gathers a line across refills; Refill
 * first checks without waiting, to call the before-wait hook only when no input is ready.
 */
#include "frontends/input_bytes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivo {

InputBytes::InputBytes() {
  if (pipe(wake_) == 0) {
    for (int fd : wake_) fcntl(fd, F_SETFD, FD_CLOEXEC);
    // A non-blocking writing end keeps WakeUp from blocking once the pipe is full.
    fcntl(wake_[1], F_SETFL, fcntl(wake_[1], F_GETFL) | O_NONBLOCK);
  }
}

InputBytes::~InputBytes() {
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

void InputBytes::WakeUp() {
  char byte = 1;
  ssize_t ignored = write(wake_[1], &byte, 1);
  (void)ignored;
}

int InputBytes::NextLine(std::string& line) {
  line.clear();
  for (;;) {
    if (position_ == length_) {
      const int refill = Refill();
      // A last line without a line feed is returned now; the next call then gets kEndOfInput.
      if (refill == kEndOfInput && !line.empty()) return 1;
      if (refill != 1) return refill;
    }
    // The rest of the line as far as the buffer holds it, in one piece.
    const char* start = buffer_ + position_;
    const void* end = std::memchr(start, '\n', length_ - position_);
    if (end) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - start);
      line.append(start, length);
      // The extra one skips the line feed.
      position_ += length + 1;
      return 1;
    }
    line.append(start, length_ - position_);
    position_ = length_;
  }
}

int InputBytes::Refill() {
  bool waited = false;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int ready = poll(fds, wake_[0] >= 0 ? 2 : 1, beforeWait_ && !waited ? 0 : -1);
    if (ready == 0 && !waited) {
      beforeWait_();
      waited = true;
      continue;
    }
    if (ready < 0 && errno == EINTR) continue;
    // The wake byte is never read, so every later Refill returns kWokenUp too.
    if (ready > 0 && (fds[1].revents & POLLIN)) return kWokenUp;
    const ssize_t got = read(STDIN_FILENO, buffer_, sizeof buffer_);
    if (got > 0) {
      position_ = 0;
      length_ = static_cast<std::size_t>(got);
      return 1;
    }
    if (got < 0 && errno == EINTR) continue;
    return kEndOfInput;
  }
}

}  // namespace kivo
