// Speed of the learning core: learning English-like text into tables that
// are already full, and composing replies from them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/random_clock.h"
#include "engine/learner.h"
#include "engine/reply.h"
#include "engine/vocabulary.h"
#include "text_maker.h"

namespace kivo {
namespace {

struct FullVocabulary {
  VocabularyTable Words{kWordCapacity};
  VocabularyTable Questions{kQuestionWordCapacity};
};

// Tables filled to capacity, then taught a good deal more so that the link
// lists of common words have grown long, as in a long conversation.
const FullVocabulary& Full() {
  static const FullVocabulary full = [] {
    FullVocabulary vocabulary;
    TextMaker maker(7);
    while (vocabulary.Words.Count() < kWordCapacity || vocabulary.Questions.Count() < kQuestionWordCapacity) {
      LearnLine(maker.Line(), vocabulary.Words, vocabulary.Questions);
    }
    for (const std::string& line : maker.Lines(4 << 20)) LearnLine(line, vocabulary.Words, vocabulary.Questions);
    return vocabulary;
  }();
  return full;
}

void LearnIntoFullTables(benchmark::State& state) {
  FullVocabulary vocabulary = Full();
  std::vector<std::string> lines = TextMaker(11).Lines(1 << 20);
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  for (auto _ : state) {
    for (const std::string& line : lines) LearnLine(line, vocabulary.Words, vocabulary.Questions);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  std::size_t longest = 0;
  for (int row = 1; row <= vocabulary.Words.Count(); ++row) longest = std::max(longest, vocabulary.Words.Row(row).Links.size());
  state.counters["longest_links_bytes"] = static_cast<double>(longest);
}
BENCHMARK(LearnIntoFullTables)->Unit(benchmark::kMillisecond);

// One reply per iteration; the median over repetitions is the figure.
void ComposeFromFullTables(benchmark::State& state) {
  const FullVocabulary& vocabulary = Full();
  ResetRandom();
  std::size_t words = 0;
  for (auto _ : state) {
    std::string reply = ComposeReply(vocabulary.Words, vocabulary.Questions);
    words += static_cast<std::size_t>(std::count(reply.begin(), reply.end(), ' ')) + 1;
    benchmark::DoNotOptimize(reply);
  }
  state.counters["words_per_reply"] = static_cast<double>(words) / static_cast<double>(state.iterations());
}
BENCHMARK(ComposeFromFullTables)->Repetitions(9)->ReportAggregatesOnly(true);

// Replies of exactly ten words: generator states that start a ten-word
// reply are collected first, and each timed reply starts from one of them.
void ComposeTenWordReplies(benchmark::State& state) {
  const FullVocabulary& vocabulary = Full();
  ResetRandom();
  std::vector<std::uint32_t> starts;
  while (starts.size() < 512) {
    std::uint32_t before = RandomState();
    std::string reply = ComposeReply(vocabulary.Words, vocabulary.Questions);
    if (std::count(reply.begin(), reply.end(), ' ') == 9) starts.push_back(before);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    SetRandomState(starts[next]);
    next = (next + 1) % starts.size();
    std::string reply = ComposeReply(vocabulary.Words, vocabulary.Questions);
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(ComposeTenWordReplies)->Repetitions(9)->ReportAggregatesOnly(true);

// What a typed line costs: learning a line of one ten-word sentence into
// full tables, then composing the reply to it. The lines are made first, so
// only the learner and the composer are timed.
void LearnAndReplyTenWordLine(benchmark::State& state) {
  FullVocabulary vocabulary = Full();
  TextMaker maker(13);
  std::vector<std::string> lines;
  for (int i = 0; i < 4096; ++i) lines.push_back(TextMaker::AsTyped(maker.Sentence(10) + " "));
  ResetRandom();
  std::size_t next = 0;
  for (auto _ : state) {
    LearnLine(lines[next], vocabulary.Words, vocabulary.Questions);
    std::string reply = ComposeReply(vocabulary.Words, vocabulary.Questions);
    benchmark::DoNotOptimize(reply);
    next = (next + 1) % lines.size();
  }
}
BENCHMARK(LearnAndReplyTenWordLine)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kivo
