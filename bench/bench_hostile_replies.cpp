// The slowest replies a loaded vocabulary file can ask for: the search for a
// first word when a single row of 1000 has begun a sentence (started from
// the generator state that makes it longest), and a walk of the full 200
// words through rows whose words and link lists are 4096 bytes each (the
// longest item a file can hold). Each iteration composes one reply.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "console/random_clock.h"
#include "engine/reply.h"
#include "engine/vocabulary.h"

namespace kivo {
namespace {

constexpr int kRows = 1000;
constexpr std::size_t kItem = 4096;

// A link list of about 4096 bytes whose entries lead anywhere in the table.
std::string LongLinks(int row) {
  std::string links;
  for (int k = 0; links.size() + 5 < kItem; ++k) links += std::to_string((row * 37 + k * 101) % kRows + 1) + "|";
  return links;
}

// Rows as a file may hold them; `startRow` alone has begun a sentence (0:
// every row has), no row has ended one, so only the walk bound stops it.
WordRow HostileRow(int row, int startRow, bool longCells) {
  std::string shortWord(1, 'W');
  shortWord += std::to_string(row);
  return {longCells ? std::string(kItem, static_cast<char>('A' + row % 26)) : shortWord,
          startRow == 0 || row == startRow ? "1" : "0",
          longCells ? LongLinks(row) : std::to_string(row % kRows + 1) + "|", "0"};
}

VocabularyTable HostileTable(int startRow, bool longCells) {
  VocabularyTable table(kWordCapacity);
  table.ReplaceRows(kRows, [&](int row, WordRow& cells) { cells = HostileRow(row, startRow, longCells); });
  return table;
}

// Of many generator states, the one whose reply draws the most values.
std::uint32_t SlowestState(const VocabularyTable& words, const VocabularyTable& questions) {
  std::uint32_t slowest = 1;
  std::uint64_t most = 0;
  for (std::uint32_t candidate = 1; candidate < 20000; ++candidate) {
    const std::uint32_t state = candidate * 2654435761u;
    SetRandomState(state);
    ComposeReply(words, questions);
    // Count the draws by stepping the generator from `state` to where the
    // reply left it.
    std::uint64_t draws = 0;
    for (std::uint32_t s = state; s != RandomState(); s = s * 214013u + 2531011u) ++draws;
    if (draws > most) {
      most = draws;
      slowest = state;
    }
  }
  return slowest;
}

void Compose(benchmark::State& benchState, const VocabularyTable& words, std::uint32_t state) {
  const VocabularyTable questions(kQuestionWordCapacity);
  std::size_t length = 0;
  for (auto _ : benchState) {
    SetRandomState(state);
    std::string reply = ComposeReply(words, questions);
    length = reply.size();
    benchmark::DoNotOptimize(reply);
  }
  benchState.counters["reply_bytes"] = static_cast<double>(length);
}

// The first-word search looks only at Start, which both hostile tables
// share, so the same state makes it longest in both.
constexpr int kStartRow = kRows / 2 + 3;
std::uint32_t SlowestSearchState() {
  static const std::uint32_t state = SlowestState(HostileTable(kStartRow, false), VocabularyTable(kQuestionWordCapacity));
  return state;
}

void BM_LongestFirstWordSearch(benchmark::State& benchState) {
  static const VocabularyTable words = HostileTable(kStartRow, false);
  Compose(benchState, words, SlowestSearchState());
}
BENCHMARK(BM_LongestFirstWordSearch)->Unit(benchmark::kMicrosecond);

void BM_FullWalkThroughLongCells(benchmark::State& benchState) {
  static const VocabularyTable words = HostileTable(0, true);
  Compose(benchState, words, 12345);
}
BENCHMARK(BM_FullWalkThroughLongCells)->Unit(benchmark::kMicrosecond);

void BM_LongestSearchThenFullWalkThroughLongCells(benchmark::State& benchState) {
  static const VocabularyTable words = HostileTable(kStartRow, true);
  Compose(benchState, words, SlowestSearchState());
}
BENCHMARK(BM_LongestSearchThenFullWalkThroughLongCells)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivo
