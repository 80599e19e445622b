// Speed of the learning core: learning English-like text into tables that
// are already full, and composing replies from them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/ascii.h"
#include "console/random_clock.h"
#include "engine/learner.h"
#include "engine/reply.h"
#include "engine/vocabulary.h"

namespace kivo {
namespace {

// Text made of sentences of common English words and invented ones, drawn
// with the skewed frequencies of real text (a few words very often, most
// rarely), with commas and the three marks. Deterministic, so every run
// measures the same work.
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed) {
    const char* common[] = {
        "the", "of", "and", "to", "a", "in", "is", "it", "you", "that", "he", "was", "for", "on", "are", "with",
        "as", "i", "his", "they", "be", "at", "one", "have", "this", "from", "or", "had", "by", "hot", "word",
        "but", "what", "some", "we", "can", "out", "other", "were", "all", "there", "when", "up", "use", "your",
        "how", "said", "an", "each", "she", "which", "do", "their", "time", "if", "will", "way", "about", "many",
        "then", "them", "write", "would", "like", "so", "these", "her", "long", "make", "thing", "see", "him",
        "two", "has", "look", "more", "day", "could", "go", "come", "did", "number", "sound", "no", "most",
        "people", "my", "over", "know", "water", "than", "call", "first", "who", "may", "down", "side", "been",
        "now", "find", "any", "new", "work", "part", "take", "get", "place", "made", "live", "where", "after",
        "back", "little", "only", "round", "man", "year", "came", "show", "every", "good", "me", "give", "our",
        "under", "name", "very", "through", "just", "form", "sentence", "great", "think", "say", "help", "low",
        "line", "differ", "turn", "cause", "much", "mean", "before", "move", "right", "boy", "old", "too", "same",
        "tell", "does", "set", "three", "want", "air", "well", "also", "play", "small", "end", "put", "home",
        "read", "hand", "port", "large", "spell", "add", "even", "land", "here", "must", "big", "high", "such",
        "follow", "act", "why", "ask", "men", "change", "went", "light", "kind", "off", "need", "house",
        "picture", "try", "us", "again", "animal", "point", "mother", "world", "near", "build", "self", "earth",
        "father", "don't", "it's"};
    for (const char* word : common) words_.push_back(word);
    const char* syllables[] = {"ta", "ren", "mo", "li", "sar", "ve", "kon", "du", "pel", "ri", "nas", "tho",
                               "gar", "bi", "lun", "fe", "dor", "mi", "sten", "ca"};
    while (words_.size() < 5000) {
      std::string word;
      int parts = 2 + static_cast<int>(random_() % 2);
      for (int p = 0; p < parts; ++p) word += syllables[random_() % 20];
      words_.push_back(word);
    }
    // Zipf weights: the k-th word is drawn in proportion to 1/k.
    std::vector<double> weights;
    for (std::size_t k = 1; k <= words_.size(); ++k) weights.push_back(1.0 / static_cast<double>(k));
    pick_ = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
  }

  // One typed line as the loop hands it over: upper case, one blank added.
  std::string Line() {
    std::string line;
    int sentences = 1 + static_cast<int>(random_() % 3);
    for (int s = 0; s < sentences; ++s) {
      int length = 4 + static_cast<int>(random_() % 11);
      for (int w = 0; w < length; ++w) {
        if (w > 0) line += random_() % 12 == 0 ? ", " : " ";
        line += words_[pick_(random_)];
      }
      auto mark = random_() % 20;
      line += mark < 14 ? ". " : mark < 19 ? "? " : "! ";
    }
    return AsciiUpperCase(std::move(line));
  }

  std::vector<std::string> Lines(std::size_t bytes) {
    std::vector<std::string> lines;
    std::size_t total = 0;
    while (total < bytes) {
      lines.push_back(Line());
      total += lines.back().size();
    }
    return lines;
  }

 private:
  std::mt19937 random_;
  std::vector<std::string> words_;
  std::discrete_distribution<std::size_t> pick_;
};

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

}  // namespace
}  // namespace kivo
