#include "engine/startup.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "console/random_clock.h"
#include "shell/screens.h"
#include "storage/recovery_file.h"

namespace kivo {

namespace {

constexpr int kCalibrationAdditions = 10000;
constexpr double kPauseScale = 300;   // counting to PauseCount takes 300/10000 s

// The "/L:" name runs up to a blank, a "/" or the end of the line.
bool IsNameEnd(char c) { return c == ' ' || c == '/'; }

}  // namespace

void ScanCommandLine(const std::string& commandLine, FileSession& files, ScreenStyle& style) {
  const std::string& line = commandLine;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 3, "/L:") == 0) {
      std::size_t end = i + 3;
      while (end < line.size() && !IsNameEnd(line[end])) ++end;
      files.FileName = line.substr(i + 3, end - (i + 3));
      if (end < line.size()) {
        // A name ended by "/A" also gives that option; nothing after the
        // end of the name is read.
        if (line.compare(end, 2, "/A") == 0) style.PagesOnDemand = true;
        return;
      }
    }
    if (line.compare(i, 2, "/A") == 0) style.PagesOnDemand = true;
  }
}

Pacing CalibrateSpeed() {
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

  if (!(elapsed > 0)) return {};   // no measurable time: no pause
  double count = std::floor(kPauseScale / elapsed);
  if (count > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return {};   // does not fit
  return {static_cast<long long>(count), elapsed / kCalibrationAdditions};
}

void StartUp(ConversationState& state, const StartOptions& options, const CommandTable& commands) {
  state.Style = ScreenStyle{};
  state.Files.ImportActive = false;

  state.Files.Pace = CalibrateSpeed();
  if (options.Fast) state.Files.Pace.PauseCount = 0;
  state.Vocabulary.KeepsRecoveryFiles = options.KeepRecoveryFiles;

  state.Files.FileName.clear();
  ScanCommandLine(options.DosOptions, state.Files, state.Style);
  if (!options.VocabularyFile.empty()) state.Files.FileName = options.VocabularyFile;

  SetUpScreens(state.Style);
  state.Turn.GreetingPending = true;

  // The version page is the first thing shown.
  state.Turn.CurrentLine = "#VER";
  state.Turn.StartingUp = true;
  DispatchCommand(commands, state);
}

std::string ChooseRecoveryFile(StartOptions& options) {
  std::filesystem::path folder = RecoveryFolder();
  if (folder.empty()) return "no recovery folder: neither XDG_STATE_HOME nor HOME is set";
  std::error_code error;
  std::filesystem::path newest = NewestRecoveryFile(folder, error);
  if (error) return "cannot read the recovery folder " + folder.string() + ": " + error.message();
  if (newest.empty()) return "no recovery file in " + folder.string();
  options.VocabularyFile = newest.string();
  return {};
}

}  // namespace kivo
