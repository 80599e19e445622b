#include "frontends/end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "console/keyboard.h"

namespace kivo {

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned char kStopWatching = 0;

// One watcher per process at a time; the handler knows only this pipe.
int gSignalPipe[2] = {-1, -1};

void OnEndSignal(int signal) {
  int savedErrno = errno;
  unsigned char number = static_cast<unsigned char>(signal);
  ssize_t ignored = write(gSignalPipe[1], &number, 1);
  (void)ignored;
  errno = savedErrno;
}

// The next byte from the pipe, or -1 when `timeoutMilliseconds` (-1: none) passed.
int NextByte(int timeoutMilliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  for (;;) {
    int wait = timeoutMilliseconds;
    if (timeoutMilliseconds >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    pollfd fd{gSignalPipe[0], POLLIN, 0};
    int ready = poll(&fd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return -1;
    unsigned char byte;
    ssize_t got = read(gSignalPipe[0], &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

void InstallUnlessIgnored(int signal, const struct sigaction& action) {
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  sigaction(signal, &action, nullptr);
}

void RequestEnd(int signal) {
  if (gSignalPipe[1] >= 0) OnEndSignal(signal);
}

EndSignals::EndSignals(std::function<void()> wake) : wake_(std::move(wake)) {
  if (pipe(gSignalPipe) != 0) return;   // then the signals keep their default actions
  for (int fd : gSignalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(gSignalPipe[1], F_SETFL, fcntl(gSignalPipe[1], F_GETFL) | O_NONBLOCK);
  watcher_ = std::thread([this] { Watch(); });
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESTART;
  for (int s : kEndSignals) InstallUnlessIgnored(s, action);
}

EndSignals::~EndSignals() {
  if (!watcher_.joinable()) return;
  struct sigaction defaults {};
  sigemptyset(&defaults.sa_mask);
  defaults.sa_handler = SIG_DFL;
  for (int s : kEndSignals) InstallUnlessIgnored(s, defaults);
  unsigned char stop = kStopWatching;
  ssize_t ignored = write(gSignalPipe[1], &stop, 1);
  (void)ignored;
  watcher_.join();
  for (int& fd : gSignalPipe) close(fd), fd = -1;
}

void EndSignals::Watch() {
  int signal = NextByte(-1);
  if (signal <= 0) return;
  received_ = signal;
  Keyboard().Interrupt();
  if (wake_) wake_();
  // The program ends through its own path; if it cannot within the grace
  // time, or a second signal insists, the process ends here.
  int next = NextByte(kEndGraceSeconds * 1000);
  if (next == kStopWatching) return;
  // exit(), not _exit(): the exit handlers still remove a save's temporary.
  std::exit(128 + signal);
}

}  // namespace kivo
