// How fast the console prints into the conversation window and how soon a
// typed key shows on the page that a front-end reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "console/text_screen.h"

namespace kivo {
namespace {

std::string SampleRow() {
  std::string row;
  for (int i = 0; i < kScreenColumns; ++i) row += static_cast<char>('a' + i % 26);
  return row;
}

// One full row at the last row of rows 4-22: the glyphs park the cursor, and
// the next row's first glyph scrolls the window, so every print scrolls once.
void BM_PrintRowWithScroll(benchmark::State& state) {
  TextScreen screen;
  screen.OpenScreen();
  screen.SetTextWindow(4, 22);
  screen.MoveCursor(22, 1);
  const std::string row = SampleRow();
  for (auto _ : state) {
    screen.PrintText(row);
  }
  benchmark::DoNotOptimize(screen.CopyPage(0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintRowWithScroll)->Repetitions(9)->ReportAggregatesOnly(true);

// A shorter line ended by a new line, with a front-end listening for changes.
void BM_PrintLineNewLineWithListener(benchmark::State& state) {
  TextScreen screen;
  screen.OpenScreen();
  screen.SetTextWindow(4, 22);
  screen.MoveCursor(22, 1);
  std::atomic<int> notices{0};
  screen.SetChangeListener([&] { notices.fetch_add(1, std::memory_order_relaxed); });
  const std::string line = " KIVO: " + SampleRow().substr(0, 60);
  for (auto _ : state) {
    screen.PrintText(line, Ending::NewLine);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintLineNewLineWithListener)->Repetitions(9)->ReportAggregatesOnly(true);

// From pushing a key on this thread to its echo in the visible page, with
// ReadLine running on a program thread that sleeps on the key queue.
void BM_KeyToEcho(benchmark::State& state) {
  TextScreen& screen = Screen();
  screen.OpenScreen();
  screen.SetTextWindow(4, 22);
  screen.MoveCursor(10, 1);
  Keys().Reset();
  Keys().SetStarveHandler(nullptr);
  std::thread program([] { ReadLine("P"); });   // "P? ": the line starts in column 4

  auto cellShows = [&](char glyph) {
    for (;;) {
      const std::uint64_t seen = screen.ChangeCount();
      if (screen.CopyVisiblePage().At(10, 4).Glyph == static_cast<std::uint8_t>(glyph)) return;
      screen.WaitForChange(seen, 1000);
    }
  };
  std::vector<double> micros;
  char glyph = 'x';
  for (auto _ : state) {
    glyph = glyph == 'x' ? 'y' : 'x';
    const auto start = std::chrono::steady_clock::now();
    Keys().Push(std::string(1, glyph));
    cellShows(glyph);
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    // Take the key out again, untimed, so the line stays one character long.
    Keys().Push("\b");
    cellShows(' ');
  }
  Keys().Push("\r");
  program.join();
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.empty() ? 0.0 : micros[micros.size() / 2];
  state.counters["p90_us"] = micros.empty() ? 0.0 : micros[micros.size() * 9 / 10];
}
BENCHMARK(BM_KeyToEcho)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivo
