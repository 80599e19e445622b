// The host: the one piece that runs the program for every front-end. It
// starts the program's thread, connects the screen's change listener, the
// bell and the paste feeder to the front-end, handles the end signals,
// waits for the end, makes sure unsaved words reach a recovery file, prints
// the exit notices once the front-end has given the screen back, and gives
// the exit status. A front-end supplies only its own parts (frontend.h).
//
// Ending. SIGINT, SIGTERM and SIGHUP (and a front-end's own Ctrl+C or a
// terminal that went away) ask the program to end: the keyboard is
// interrupted, and the program leaves whatever it waits at or works on and
// ends through its own path, which drops a save cut short and keeps unsaved
// words. The status is then 128 + the first signal. Signals arrive in
// bunches when a terminal closes (the kernel's hangup, the terminal's own,
// a session manager's TERM), so further signals are the same request
// (EndRequests). Only a second Ctrl+C or SIGTERM a second or more after
// the first insists; then, or when the program has not ended
// kEndGraceSeconds after the request, the end is forced: the host keeps the
// words of the program's last prompt in a recovery file itself (outside any
// signal handler, unless the program's side kept them already), gives the
// screen back and ends the process. A signal ignored when the program
// started (nohup, a background job) stays ignored.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/program.h"
#include "frontends/frontend.h"
#include "frontends/paste_feeder.h"

namespace kivo {

constexpr int kEndGraceSeconds = 10;

// How end signals add up. Pure: the host feeds it each signal with its time.
class EndRequests {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Step { Ignore, End, Insist };
  static constexpr std::chrono::seconds kInsistAfter{1};

  // The first signal ends; a SIGINT or SIGTERM at least kInsistAfter after
  // the first insists; anything else (a hangup, a repeat within the second)
  // belongs to the request already made.
  Step Take(int signal, Clock::time_point when);
  int First() const { return first_; }

 private:
  int first_ = 0;
  Clock::time_point firstTime_{};
};

class ProgramHost {
 public:
  ProgramHost() = default;
  ProgramHost(const ProgramHost&) = delete;
  ProgramHost& operator=(const ProgramHost&) = delete;

  // Runs `run` on a thread of its own and the front-end's loop on this one
  // until the program ends; returns the exit status. A forced end does not
  // return: it ends the process.
  int Run(Frontend& frontend, ProgramRun& run);
  // For a front-end without threads (the web edition): runs `run` on this
  // thread. No signals are handled.
  int RunOnThisThread(Frontend& frontend, ProgramRun& run);

  // For the front-end: where its keys and pastes go.
  PasteFeeder& Feeder() { return feeder_; }
  // Its loop returns once this is true: the program ended, or its end is forced.
  bool Stopping() const { return ended_ || forced_; }
  // Ends the program as Ctrl+C in a terminal would (the window's Ctrl+C),
  // also where SIGINT is ignored.
  void Interrupt();
  // The terminal went away: the same as its hangup.
  void HangUp();
  // For a front-end whose loop has nothing of its own to watch: waits
  // until Stopping().
  void WaitUntilStopping();

 private:
  void Connect(Frontend& frontend);
  void Disconnect();
  void ProgramFinished(int status, std::string errorText);
  void WatchSignals();
  void ForceEnd();
  [[noreturn]] void EndProcessNow();
  void PrintNotices() const;

  Frontend* frontend_ = nullptr;
  ProgramRun* run_ = nullptr;
  PasteFeeder feeder_;
  EndRequests requests_;
  std::thread watcher_;

  std::mutex mutex_;
  std::condition_variable stopping_;
  std::atomic<bool> ended_{false};
  std::atomic<bool> forced_{false};
  std::atomic<int> endSignal_{0};
  int status_ = 0;
  std::string errorText_;
  std::vector<std::string> forcedNotices_;
};

}  // namespace kivo
