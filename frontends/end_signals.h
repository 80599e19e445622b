// SIGINT, SIGTERM and SIGHUP end the program in order, for the front-ends
// whose main thread cannot watch a pipe of its own (headless, window).
//
// The handlers only write the signal's number to a pipe. A watcher thread
// reads it and, outside any handler, interrupts the keyboard: the program
// leaves whatever it waits at or works on (a key wait, a paced save, an
// import) and ends through its own path, which drops a save cut short and
// keeps unsaved words in a recovery file. The front-end's `wake` is called
// too, for a loop that must notice. Should the program not have ended
// kEndGraceSeconds later, or a second signal come, the process ends at once
// by exit() with status 128 + the signal, so that the exit handlers still run
// (the temporary of a save in progress is removed). A signal ignored when the program started
// (nohup, a background job) stays ignored.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace kivo {

constexpr int kEndGraceSeconds = 10;

// sigaction(), except for a signal that is ignored: it stays so.
void InstallUnlessIgnored(int signal, const struct sigaction& action);

// Ends the program as `signal` would, also where that signal is ignored: for
// a key that means the same (Ctrl+C in the window). Does nothing when no
// EndSignals is watching.
void RequestEnd(int signal);

class EndSignals {
 public:
  explicit EndSignals(std::function<void()> wake);
  ~EndSignals();   // the signals' default actions return; the watcher stops
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // The first end signal received, or 0.
  int Received() const { return received_; }
  // The exit status for a program that ended with `status`: 128 + the
  // signal when a signal ended it.
  int ExitStatus(int status) const { return received_ != 0 ? 128 + received_ : status; }

 private:
  void Watch();

  std::function<void()> wake_;
  std::atomic<int> received_{0};
  std::thread watcher_;
};

}  // namespace kivo
