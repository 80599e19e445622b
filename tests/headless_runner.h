// Runs the kivo executable with --headless, as a person at a keyboard would
// use it: the keys come from standard input, the screen comes back as the 25
// text lines that the headless front-end prints at the end.
//
//   // "x" ends the version page; "\r" is Enter.
//   kivo::e2e::HeadlessRun run = kivo::e2e::RunHeadless("xhello\r#QUIT\r");
//   EXPECT_EQ(run.status, 0);
//   EXPECT_EQ(run.Row(6), " KIVO: HELLO.");
//
// KIVO_BINARY (a compile definition of every test) names the executable.
// A run keeps no recovery file (--no-recovery) unless the options name a
// state folder to keep them in, so that no test writes into the real home.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kivo::e2e {

struct HeadlessRun {
  int Status = -1;                  // exit status; -1 when killed or not run
  int Signal = 0;                   // the signal that killed it, if one did
  bool TimedOut = false;
  std::string Output;               // standard output as printed
  std::string Errors;               // standard error as printed
  std::vector<std::string> Lines;   // standard output split at line ends

  // Screen row 1..25 as printed (UTF-8, trailing blanks removed); "" when absent.
  std::string Row(int row) const {
    return row >= 1 && row <= static_cast<int>(Lines.size()) ? Lines[row - 1] : std::string{};
  }
};

// The keys, one per byte: "\r" is Enter, "\xFF" "H" the Up key, and so on.
struct HeadlessOptions {
  std::vector<std::string> Arguments;         // after --headless
  std::filesystem::path WorkingDirectory;     // empty: the current one
  std::filesystem::path StateHome;            // XDG_STATE_HOME; empty: --no-recovery
  int TimeoutSeconds = 60;
  // Keep standard input open after the keys, so that the program waits for
  // more instead of ending (until it is signalled).
  bool HoldInputOpen = false;
  // Called with the child's id once it runs (to signal it); optional.
  std::function<void(pid_t)> Started;
};

namespace detail {
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// An unnamed temporary file holding `bytes`, positioned at its start; -1 on failure.
inline int TemporaryFileWith(const std::string& bytes) {
  char name[] = "/tmp/kivo_run_XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return -1;
  unlink(name);
  if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    close(fd);
    return -1;
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  return text;
}
}  // namespace detail

inline HeadlessRun RunHeadless(const std::string& keys, const HeadlessOptions& options = {}) {
  HeadlessRun run;

  // Standard input comes from a file, so that writing it can never block;
  // or from a pipe that holds the keys and stays open.
  int inputFd = -1, heldInput = -1;
  if (options.HoldInputOpen) {
    int inputPipe[2];
    if (keys.size() > 4096 || pipe(inputPipe) != 0) return run;
    if (write(inputPipe[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return run;
    inputFd = inputPipe[0];
    heldInput = inputPipe[1];
  } else {
    inputFd = detail::TemporaryFileWith(keys);
  }
  int errorFd = detail::TemporaryFileWith("");
  if (inputFd < 0 || errorFd < 0) return run;

  int outputPipe[2];
  if (pipe(outputPipe) != 0) {
    close(inputFd);
    return run;
  }

  std::vector<std::string> argv{KIVO_BINARY, "--headless"};
  if (options.StateHome.empty()) argv.push_back("--no-recovery");
  argv.insert(argv.end(), options.Arguments.begin(), options.Arguments.end());
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    dup2(inputFd, 0);
    dup2(outputPipe[1], 1);
    dup2(errorFd, 2);
    if (heldInput >= 0) close(heldInput);
    close(inputFd);
    close(outputPipe[0]);
    close(outputPipe[1]);
    if (!options.WorkingDirectory.empty() && chdir(options.WorkingDirectory.c_str()) != 0) _exit(126);
    if (!options.StateHome.empty()) setenv("XDG_STATE_HOME", options.StateHome.c_str(), 1);
    execv(argp[0], argp.data());
    _exit(127);
  }
  close(inputFd);
  close(outputPipe[1]);
  if (child < 0) {
    close(outputPipe[0]);
    return run;
  }
  if (options.Started) options.Started(child);

  // Read everything the program prints; give up after the timeout.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.TimeoutSeconds);
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.TimedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd pfd{outputPipe[0], POLLIN, 0};
    int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0) continue;
    if (ready == 0) continue;
    ssize_t got = read(outputPipe[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.Output.append(buffer, static_cast<size_t>(got));
  }
  close(outputPipe[0]);

  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  if (heldInput >= 0) close(heldInput);
  run.Errors = detail::ReadAll(errorFd);
  close(errorFd);
  if (WIFEXITED(waitStatus)) run.Status = WEXITSTATUS(waitStatus);
  run.Signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  run.Lines = detail::SplitLines(run.Output);
  return run;
}

inline HeadlessRun RunHeadless(const std::string& keys, std::vector<std::string> arguments) {
  HeadlessOptions options;
  options.Arguments = std::move(arguments);
  return RunHeadless(keys, options);
}

// For a test's own forked child: standard input from `keys`, standard
// output to `screen`, and `folder` as the working folder. Ends the child
// with status 126 when any of them cannot be set up.
inline void RedirectChild(const std::filesystem::path& folder, const std::filesystem::path& keys,
                          const std::filesystem::path& screen) {
  int in = open(keys.c_str(), O_RDONLY);
  int out = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || chdir(folder.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
}

// Replaces a forked child with kivo --headless --no-recovery and `argument`
// (none when empty); ends it with status 127 when that fails.
[[noreturn]] inline void ExecHeadlessKivo(const std::string& argument = {}, const char* program = KIVO_BINARY) {
  if (argument.empty()) {
    execl(program, program, "--headless", "--no-recovery", static_cast<char*>(nullptr));
  } else {
    execl(program, program, "--headless", "--no-recovery", argument.c_str(), static_cast<char*>(nullptr));
  }
  _exit(127);
}

}  // namespace kivo::e2e
