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
#include <string>
#include <vector>

namespace kivo::e2e {

struct HeadlessRun {
  int status = -1;                  // exit status; -1 when killed or not run
  bool timedOut = false;
  std::string output;               // standard output as printed
  std::vector<std::string> lines;   // standard output split at line ends

  // Screen row 1..25 as printed (UTF-8, trailing blanks removed); "" when absent.
  std::string Row(int row) const {
    return row >= 1 && row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string{};
  }
};

// The keys, one per byte: "\r" is Enter, "\xFF" "H" the Up key, and so on.
struct HeadlessOptions {
  std::vector<std::string> arguments;         // after --headless
  std::filesystem::path workingDirectory;     // empty: the current one
  int timeoutSeconds = 60;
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
}  // namespace detail

inline HeadlessRun RunHeadless(const std::string& keys, const HeadlessOptions& options = {}) {
  HeadlessRun run;

  // Standard input comes from a file, so that writing it can never block.
  char inputName[] = "/tmp/kivo_keys_XXXXXX";
  int inputFd = mkstemp(inputName);
  if (inputFd < 0) return run;
  unlink(inputName);
  if (write(inputFd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    close(inputFd);
    return run;
  }
  lseek(inputFd, 0, SEEK_SET);

  int outputPipe[2];
  if (pipe(outputPipe) != 0) {
    close(inputFd);
    return run;
  }

  std::vector<std::string> argv{KIVO_BINARY, "--headless"};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);

  pid_t child = fork();
  if (child == 0) {
    dup2(inputFd, 0);
    dup2(outputPipe[1], 1);
    close(inputFd);
    close(outputPipe[0]);
    close(outputPipe[1]);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    execv(argp[0], argp.data());
    _exit(127);
  }
  close(inputFd);
  close(outputPipe[1]);
  if (child < 0) {
    close(outputPipe[0]);
    return run;
  }

  // Read everything the program prints; give up after the timeout.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd pfd{outputPipe[0], POLLIN, 0};
    int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0) continue;
    if (ready == 0) continue;
    ssize_t got = read(outputPipe[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.output.append(buffer, static_cast<size_t>(got));
  }
  close(outputPipe[0]);

  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  if (WIFEXITED(waitStatus)) run.status = WEXITSTATUS(waitStatus);
  run.lines = detail::SplitLines(run.output);
  return run;
}

inline HeadlessRun RunHeadless(const std::string& keys, std::vector<std::string> arguments) {
  HeadlessOptions options;
  options.arguments = std::move(arguments);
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

// Replaces a forked child with kivo --headless and `argument` (none when
// empty); ends it with status 127 when that fails.
[[noreturn]] inline void ExecHeadlessKivo(const std::string& argument = {}) {
  if (argument.empty()) {
    execl(KIVO_BINARY, KIVO_BINARY, "--headless", static_cast<char*>(nullptr));
  } else {
    execl(KIVO_BINARY, KIVO_BINARY, "--headless", argument.c_str(), static_cast<char*>(nullptr));
  }
  _exit(127);
}

}  // namespace kivo::e2e
