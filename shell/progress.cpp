#include "shell/progress.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "console/keyboard.h"
#include "console/text_screen.h"

namespace kivo {

namespace {
constexpr int kSpinnerRow = 24;
constexpr int kSpinnerColumn = 45;
}  // namespace

void ProgressSpinner(FileSession& files) {
  static constexpr char kPhases[] = {'|', '/', '-', '\\'};
  int phase = ((files.ProgressPhase - 1) % 4 + 4) % 4;   // 0..3 whatever the field held
  Screen().PrintGlyphAt(kSpinnerRow, kSpinnerColumn, static_cast<std::uint8_t>(kPhases[phase]));
  files.ProgressPhase = phase + 2 > 4 ? 1 : phase + 2;
}

void PacingPause(const Pacing& pace) {
  if (pace.PauseCount <= 0 || !(pace.SecondsPerCount > 0)) return;
  // A timed pause instead of an empty counting loop, which the compiler
  // would remove; it lasts as long as the count would have.
  double seconds = static_cast<double>(pace.PauseCount) * pace.SecondsPerCount;
#ifdef __EMSCRIPTEN__
  // In a web page a sleep would spin on the page's only thread; this one
  // gives the thread back to the page for the pause (through Asyncify).
  emscripten_sleep(static_cast<unsigned>(std::lround(seconds * 1000)));
#else
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
#endif
}

// A paced load or save of a full vocabulary takes most of a minute, so a
// program asked to end stops here rather than at the next key wait.
RowProgress SpinAndPace(FileSession& files) {
  return [&files] {
    ProgressSpinner(files);
    PacingPause(files.Pace);
    Keys().ThrowIfInterrupted();
  };
}

}  // namespace kivo
