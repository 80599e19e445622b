// Standard input for the front-ends that read it on the program's thread
// (headless, the chat bridge): buffered, one byte or one line at a time,
// and a wait for input that has not come yet can be ended from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace kivo {

class InputBytes {
 public:
  static constexpr int kEndOfInput = -1;
  static constexpr int kWokenUp = -2;

  InputBytes();
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // The next byte, kEndOfInput when the input is exhausted, or kWokenUp.
  int Next() {
    if (position_ == length_) {
      if (int refill = Refill(); refill != 1) return refill;
    }
    return static_cast<unsigned char>(buffer_[position_++]);
  }
  // The next line without its line feed: 1, or kEndOfInput when nothing is
  // left (a last line without a line feed still counts), or kWokenUp.
  int NextLine(std::string& line);

  // From any thread: ends a Next() that waits.
  void WakeUp();
  // Called on the reading thread before a read has to wait for input.
  void SetBeforeWait(std::function<void()> beforeWait) { beforeWait_ = std::move(beforeWait); }

 private:
  int Refill();   // 1 when bytes came, else what Next() returns

  std::function<void()> beforeWait_;
  int wake_[2] = {-1, -1};
  char buffer_[65536];
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};

}  // namespace kivo
