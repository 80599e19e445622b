#include "frontends/program_host.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "engine/program_end.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kivo {

EndRequests::Step EndRequests::Take(int signal, Clock::time_point when) {
  if (first_ == 0) {
    first_ = signal;
    firstTime_ = when;
    return Step::End;
  }
#ifndef __EMSCRIPTEN__
  // Nobody is left at a closed terminal to insist.
  const bool canInsist = signal == SIGINT || signal == SIGTERM;
#else
  const bool canInsist = false;
#endif
  return canInsist && when - firstTime_ >= kInsistAfter ? Step::Insist : Step::Ignore;
}

void ProgramHost::Connect(Frontend& frontend) {
  frontend_ = &frontend;
  run_->SetListener(frontend.Listener());
  Keys().Reset();   // a run starts with no keys and no interruption
  Screen().SetChangeListener([&frontend] { frontend.PageChanged(); });
  Screen().SetBeepHandler([&frontend] { frontend.RingBell(); });
  feeder_.Attach(frontend.Refill());
}

void ProgramHost::Disconnect() {
  feeder_.Detach();
  Screen().SetChangeListener(nullptr);
  Screen().SetBeepHandler(nullptr);
}

void ProgramHost::ProgramFinished(int status, std::string errorText) {
  {
    std::lock_guard lock(mutex_);
    status_ = status;
    errorText_ = std::move(errorText);
    ended_ = true;
  }
  stopping_.notify_all();
  frontend_->Wake();
}

void ProgramHost::WaitUntilStopping() {
  std::unique_lock lock(mutex_);
  stopping_.wait(lock, [this] { return Stopping(); });
}

void ProgramHost::PrintNotices() const {
  if (!errorText_.empty()) std::fprintf(stderr, "kivo: %s\n", errorText_.c_str());
  for (const std::string& notice : run_->ExitNotices()) std::fprintf(stderr, "kivo: %s\n", notice.c_str());
  for (const std::string& notice : forcedNotices_) std::fprintf(stderr, "kivo: %s\n", notice.c_str());
  std::fflush(stderr);
}

int ProgramHost::RunOnThisThread(Frontend& frontend, ProgramRun& run) {
  run_ = &run;
  Connect(frontend);
  std::string errorText;
  int status = RunToExitStatus([&run] { run.Run(); }, errorText);
  ProgramFinished(status, std::move(errorText));
  Disconnect();
  frontend.Finish(status_, errorText_);
  PrintNotices();
  return status_;
}

#ifdef __EMSCRIPTEN__

int ProgramHost::Run(Frontend& frontend, ProgramRun& run) { return RunOnThisThread(frontend, run); }
void ProgramHost::Interrupt() { Keys().Interrupt(); }
void ProgramHost::HangUp() { Keys().Interrupt(); }

#else

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned char kStopWatching = 0;
constexpr int kTimedOut = -1;
// After a forced end, how long the front-end's loop may take to give the
// screen back before the watcher ends the process itself.
constexpr int kLoopGraceMilliseconds = 5000;

// One host per process; the handler knows only this pipe.
int gSignalPipe[2] = {-1, -1};

void OnEndSignal(int signal) {
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  ssize_t ignored = write(gSignalPipe[1], &number, 1);
  (void)ignored;
  errno = savedErrno;
}

// The signal's action, except for a signal that is ignored: it stays so.
void InstallUnlessIgnored(int signal, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  // One handler at a time: the signals reach the pipe in the order they came.
  sigemptyset(&action.sa_mask);
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

bool OpenSignalPipe() {
  if (pipe(gSignalPipe) != 0) return false;
  for (int fd : gSignalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(gSignalPipe[1], F_SETFL, fcntl(gSignalPipe[1], F_GETFL) | O_NONBLOCK);
  return true;
}

// The handler's end first, so that it never writes to a number that a
// later open() has reused.
void CloseSignalPipe() {
  // The writing end first: a write to a pipe without a reader raises SIGPIPE.
  for (int end : {1, 0}) {
    const int closing = std::exchange(gSignalPipe[end], -1);
    if (closing >= 0) close(closing);
  }
}

// The next byte from the pipe, or kTimedOut once `deadline` has passed.
int NextByte(std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    int wait = -1;
    if (deadline != Clock::time_point::max()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd fd{gSignalPipe[0], POLLIN, 0};
    const int ready = poll(&fd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return kTimedOut;
    unsigned char byte;
    const ssize_t got = read(gSignalPipe[0], &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return kTimedOut;
  }
}

}  // namespace

void ProgramHost::Interrupt() { OnEndSignal(SIGINT); }
void ProgramHost::HangUp() { OnEndSignal(SIGHUP); }

int ProgramHost::Run(Frontend& frontend, ProgramRun& run) {
  run_ = &run;
  Connect(frontend);
  // The threads started here take none of the signals meant for the
  // process: those reach the main thread, where the front-end's own
  // handlers (a resize, a stop and continue) expect them.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&blocked, s);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  const bool watching = OpenSignalPipe();
  if (watching) {
    for (int s : kEndSignals) InstallUnlessIgnored(s, OnEndSignal);
    watcher_ = std::thread([this] { WatchSignals(); });
  }
  std::thread program([this, &run] {
    std::string errorText;
    const int status = RunToExitStatus([&run] { run.Run(); }, errorText);
    ProgramFinished(status, std::move(errorText));
  });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  frontend.RunLoop(*this);
  if (!Stopping()) {
    // The loop lost what it watched (its terminal, its display): that is
    // a hangup too.
    HangUp();
    Keys().Interrupt();
    WaitUntilStopping();
  }
  if (!ended_) EndProcessNow();   // forced: the program's thread is left as it is
  program.join();
  if (watching) {
    const unsigned char stop = kStopWatching;
    ssize_t ignored = write(gSignalPipe[1], &stop, 1);
    (void)ignored;
    watcher_.join();
  }
  Disconnect();
  const int signal = endSignal_;
  const int status = signal != 0 ? 128 + signal : status_;
  frontend.Finish(status, errorText_);
  PrintNotices();
  // A signal that comes later finds the end under way and is left out (the
  // handlers stay, writing nowhere): a second Ctrl+C must not cut short
  // what is left of the end.
  CloseSignalPipe();
  return status;
}

// On the watcher's thread: turns the signals into the program's end.
void ProgramHost::WatchSignals() {
  using Clock = EndRequests::Clock;
  Clock::time_point deadline = Clock::time_point::max();
  for (;;) {
    const int byte = NextByte(deadline);
    if (byte == kStopWatching) return;
    if (byte == kTimedOut && deadline == Clock::time_point::max()) return;   // the pipe failed
    EndRequests::Step step = byte == kTimedOut ? EndRequests::Step::Insist : requests_.Take(byte, Clock::now());
    if (step == EndRequests::Step::End) {
      endSignal_ = byte;
      deadline = Clock::now() + std::chrono::seconds(kEndGraceSeconds);
      Keys().Interrupt();
      frontend_->Wake();
    } else if (step == EndRequests::Step::Insist) {
      ForceEnd();
      // The loop now gives the screen back and ends the process; should it
      // not, the process ends here (the words are kept already).
      if (NextByte(Clock::now() + std::chrono::milliseconds(kLoopGraceMilliseconds)) == kStopWatching) return;
      std::_Exit(128 + endSignal_);
    }
  }
}

// On the watcher's thread, never in a handler: the words first, then the
// loop is told to stop.
void ProgramHost::ForceEnd() {
  std::vector<std::string> notices = run_->KeepUnsavedWordsNow();
  {
    std::lock_guard lock(mutex_);
    forcedNotices_ = std::move(notices);
    forced_ = true;
  }
  stopping_.notify_all();
  frontend_->Wake();
}

// On the main thread after a forced end: the program's thread may still be
// working, so nothing it uses is torn down; the process ends without the
// exit handlers (the temporary of a save in progress was removed already).
void ProgramHost::EndProcessNow() {
  const int status = 128 + endSignal_;
  frontend_->Finish(status, {});
  std::lock_guard lock(mutex_);
  PrintNotices();
  std::fflush(stdout);
  std::_Exit(status);
}

#endif

}  // namespace kivo
