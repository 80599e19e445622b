#include "engine/startup.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "console/random_clock.h"
#include "console/text_screen.h"
#include "shell/dispatcher.h"
#include "shell/screens.h"
#include "storage/recovery_file.h"

namespace kivo {

namespace {

constexpr int kCalibrationAdditions = 10000;
constexpr double kPauseScale = 300;   // counting to PauseCount takes 300/10000 s

// The "/L:" name runs up to a blank, a "/" or the end of the line.
bool IsNameEnd(char c) { return c == ' ' || c == '/'; }

}  // namespace

void ScanCommandLine(const std::string& commandLine, ConversationState& state) {
  const std::string& line = commandLine;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 3, "/L:") == 0) {
      std::size_t end = i + 3;
      while (end < line.size() && !IsNameEnd(line[end])) ++end;
      state.FileName = line.substr(i + 3, end - (i + 3));
      if (end < line.size()) {
        // A name ended by "/A" also gives that option; nothing after the
        // end of the name is read.
        if (line.compare(end, 2, "/A") == 0) state.PagesOnDemand = true;
        return;
      }
    }
    if (line.compare(i, 2, "/A") == 0) state.PagesOnDemand = true;
  }
}

void CalibrateSpeed(ConversationState& state) {
  // The time of kCalibrationAdditions additions. A clock too coarse to see
  // them (a browser's, 0.1 ms) is given more, up to 1024 times as many, and
  // the time scaled back; else the pacing would vanish with the clock.
  double elapsed = 0;
  for (int rounds = 1; rounds <= 1024 && !(elapsed > 0); rounds *= 2) {
    double t0 = Timer();
    // volatile keeps the compiler from removing the loop.
    volatile double x = 1;
    for (long i = 0; i < static_cast<long>(kCalibrationAdditions) * rounds; ++i) x = x + 1;
    elapsed = (Timer() - t0) / rounds;
  }

  state.PauseCount = 0;
  state.SecondsPerCount = 0;
  if (!(elapsed > 0)) return;   // no measurable time: no pause
  double count = std::floor(kPauseScale / elapsed);
  if (count > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return;   // does not fit
  state.PauseCount = static_cast<long long>(count);
  state.SecondsPerCount = elapsed / kCalibrationAdditions;
}

void PacingPause(const ConversationState& state) {
  if (state.PauseCount <= 0 || !(state.SecondsPerCount > 0)) return;
  // A timed pause instead of an empty counting loop, which the compiler
  // would remove; it lasts as long as the count would have.
  double seconds = static_cast<double>(state.PauseCount) * state.SecondsPerCount;
#ifdef __EMSCRIPTEN__
  // In a web page a sleep would spin on the page's only thread; this one
  // gives the thread back to the page for the pause (through Asyncify).
  emscripten_sleep(static_cast<unsigned>(std::lround(seconds * 1000)));
#else
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
#endif
}

void StartUp(ConversationState& state, const std::string& commandLine) {
  StartOptions options;
  options.dosOptions = commandLine;
  options.keepRecoveryFiles = false;
  StartUp(state, options);
}

void StartUp(ConversationState& state, const StartOptions& options) {
  state.BackColour = 1;
  state.ProgramColour = 14;
  state.UserColour = 7;
  state.ImportActive = false;

  CalibrateSpeed(state);
  if (options.fast) state.PauseCount = 0;
  state.KeepsRecoveryFiles = options.keepRecoveryFiles;

  state.PagesOnDemand = false;
  state.FileName.clear();
  ScanCommandLine(options.dosOptions, state);
  if (!options.vocabularyFile.empty()) state.FileName = options.vocabularyFile;

  SetUpScreens(state);
  state.GreetingPending = true;

  // The version page is the first thing shown.
  state.CurrentLine = "#VER";
  state.StartingUp = true;
  DispatchCommand(state);
}

std::string ChooseRecoveryFile(StartOptions& options) {
  std::filesystem::path folder = RecoveryFolder();
  if (folder.empty()) return "no recovery folder: neither XDG_STATE_HOME nor HOME is set";
  std::error_code error;
  std::filesystem::path newest = NewestRecoveryFile(folder, error);
  if (error) return "cannot read the recovery folder " + folder.string() + ": " + error.message();
  if (newest.empty()) return "no recovery file in " + folder.string();
  options.vocabularyFile = newest.string();
  return {};
}

}  // namespace kivo
