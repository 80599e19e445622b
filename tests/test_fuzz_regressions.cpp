// Every seed and every past finding of the fuzz targets, replayed through
// the targets' own checks: fuzz/corpus/<target>/ holds the seeds,
// fuzz/regressions/<target>/ the inputs that once made a check fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"

namespace kivo::fuzz {
namespace {

namespace fs = std::filesystem;

using Check = void (*)(const std::uint8_t*, std::size_t);

// Gathers the regular files under KIVO_FUZZ_DIR/corpus/<target> and
// KIVO_FUZZ_DIR/regressions/<target>. A missing folder is skipped, so a target may have seeds but
// no regressions.
std::vector<fs::path> InputsOf(const std::string& target) {
  std::vector<fs::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(KIVO_FUZZ_DIR) / kind / target;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  // directory_iterator order is unspecified, so sorting keeps the replay order the same on every
  // run.
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

// An empty input list fails the test at once, so a wrong KIVO_FUZZ_DIR cannot pass silently. Each
// CheckFailure is recorded with the file's path and the loop goes on, so one run reports every
// failing input. Any other exception leaves the loop.
void Replay(const std::string& target, Check check) {
  const std::vector<fs::path> inputs = InputsOf(target);
  ASSERT_FALSE(inputs.empty()) << "no inputs for " << target << " under " << KIVO_FUZZ_DIR;
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    try {
      check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    } catch (const CheckFailure& failure) {
      ADD_FAILURE() << input.string() << ": " << failure.what();
    }
  }
}

TEST(FuzzRegressions, Tokenizer) { Replay("fuzz_tokenizer", CheckTokenizer); }
TEST(FuzzRegressions, VocabularyFile) { Replay("fuzz_vocabulary_file", CheckVocabularyFile); }
TEST(FuzzRegressions, Learner) { Replay("fuzz_learner", CheckLearner); }
TEST(FuzzRegressions, LineInput) { Replay("fuzz_line_input", CheckLineInput); }

}  // namespace
}  // namespace kivo::fuzz
