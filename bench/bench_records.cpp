// Speed of the record layer: tokenizing a large text file, and writing and
// reading a full vocabulary through the codec without the pacing pause.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/import_speed/read_and_split.h"
#include "engine/vocabulary.h"
#include "storage/record_file.h"
#include "storage/vocabulary_file.h"
#include "text_maker.h"

namespace {

namespace fs = std::filesystem;

std::string ScratchPath(const std::string& name) {
  return (fs::temp_directory_path() / ("kivo_bench_" + std::to_string(getpid()) + "_" + name)).string();
}

// A file made for the benchmarks, removed when they end.
struct ScratchFile {
  std::string Path;
  ~ScratchFile() { std::remove(Path.c_str()); }
};

// About 10 MB of prose-like lines with commas, quotes and blank lines.
const std::string& TextFile() {
  static const ScratchFile file{[] {
    std::string name = ScratchPath("text.txt");
    std::ofstream out(name, std::ios::binary);
    const char* lines[] = {
        "The quick brown fox jumps over the lazy dog, and then it runs away.\r\n",
        "\"Hello, friend\" said Tom. How are you today?\r\n",
        "\r\n",
        "Yes, I think so. It was a long day, but a good one!\r\n",
        "Numbers like 12, 3.5 and &H1F appear in text as well.\r\n",
    };
    std::size_t written = 0;
    for (int i = 0; written < 10 * 1000 * 1000; ++i) {
      std::string line = lines[i % 5];
      out << line;
      written += line.size();
    }
    return name;
  }()};
  return file.Path;
}

void BM_TokenizeTextFile(benchmark::State& state) {
  const std::string& path = TextFile();
  std::size_t bytes = fs::file_size(path);
  std::size_t items = 0;
  for (auto _ : state) {
    kivo::RecordFile file;
    file.Open(path, kivo::FileMode::Input);
    while (!file.AtEnd()) {
      std::string item = file.ReadTextItem();
      benchmark::DoNotOptimize(item.data());
      ++items;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["items"] = static_cast<double>(items) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TokenizeTextFile)->Unit(benchmark::kMillisecond);

// A full vocabulary: 1000 words and 500 question words with a few links each.
kivo::WordRow MadeRow(const char* stem, int row, int capacity) {
  std::string links;
  for (int k = 1; k <= 4; ++k) links += std::to_string((row * 7 + k * 13) % capacity + 1) + "|";
  return {stem + std::to_string(row), row % 3 == 0 ? "1" : "0", links, row % 5 == 0 ? "1" : "0"};
}

void FillTable(kivo::VocabularyTable& table, const char* stem) {
  const int capacity = table.Capacity();
  table.ReplaceRows(capacity, [&](int row, kivo::WordRow& cells) { cells = MadeRow(stem, row, capacity); });
}

void BM_SaveAndLoadFullVocabulary(benchmark::State& state) {
  kivo::VocabularyTable words(kivo::kWordCapacity), questions(kivo::kQuestionWordCapacity);
  FillTable(words, "WORD");
  FillTable(questions, "ASK");
  kivo::VocabularyTable loadedWords(kivo::kWordCapacity), loadedQuestions(kivo::kQuestionWordCapacity);
  const std::string path = ScratchPath("full.kv");
  for (auto _ : state) {
    kivo::RecordFile file;
    file.Open(path, kivo::FileMode::Output);
    kivo::WriteVocabulary(file, words, questions, "09:30:00", "12-31-1999", nullptr);
    file.Close();
    file.Open(path, kivo::FileMode::Input);
    kivo::ReadVocabulary(file, loadedWords, loadedQuestions, nullptr);
    file.Close();
  }
  if (loadedWords.Row(1000).Word != "WORD1000") state.SkipWithError("the vocabulary did not survive");
  std::remove(path.c_str());
}
BENCHMARK(BM_SaveAndLoadFullVocabulary)->Unit(benchmark::kMillisecond);

// About 10 MB of English-like running text, as a text to import.
const std::string& ProseFile() {
  static const ScratchFile file{[] {
    std::string name = ScratchPath("prose.txt");
    std::ofstream(name, std::ios::binary) << kivo::TextMaker(5).Prose(10 * 1000 * 1000);
    return name;
  }()};
  return file.Path;
}

// The CPU seconds between two readings of user and system time.
double CpuSeconds(const timeval& userAfter, const timeval& userBefore, const timeval& systemAfter,
                  const timeval& systemBefore) {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(userAfter) - seconds(userBefore) + seconds(systemAfter) - seconds(systemBefore);
}

// The words of `path` as the floor splits them (read_and_split.h).
std::size_t ReadAndSplit(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  const std::size_t words = ReadAndSplitWords(fd);
  close(fd);
  return words;
}

// The best CPU time of a few read-and-split passes over `path`.
double ReadAndSplitSeconds(const std::string& path) {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    benchmark::DoNotOptimize(ReadAndSplit(path));
    getrusage(RUSAGE_SELF, &after);
    best = std::min(best, CpuSeconds(after.ru_utime, before.ru_utime, after.ru_stime, before.ru_stime));
  }
  return best;
}

void BM_ReadAndSplit(benchmark::State& state) {
  const std::string& path = ProseFile();
  for (auto _ : state) benchmark::DoNotOptimize(ReadAndSplit(path));
  state.SetBytesProcessed(static_cast<int64_t>(fs::file_size(path)) * state.iterations());
}
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond);

// Runs kivo --headless (the program built beside this benchmark) with the
// keys of `keysPath` (none when empty); returns its wall seconds and adds
// its CPU seconds to `cpuSeconds`. False when it did not end normally.
bool RunHeadless(const std::string& program, const std::string& keysPath, double& wallSeconds, double& cpuSeconds) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int in = open(keysPath.empty() ? "/dev/null" : keysPath.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    execl(program.c_str(), program.c_str(), "--headless", "--no-recovery", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  getrusage(RUSAGE_CHILDREN, &after);
  cpuSeconds += CpuSeconds(after.ru_utime, before.ru_utime, after.ru_stime, before.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The whole "#TEXT" of the 10 MB text through kivo --headless: start-up,
// every item learned, the indicator drawn per item, and the quit. Wall time
// is what is reported; since the machine may be shared, the child's CPU
// time gives the import's MB/s and its ratio to the best read-and-split of
// the same bytes.
std::string HeadlessProgram() {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  self[length] = '\0';
  fs::path program = fs::path(self).parent_path().parent_path() / "kivo";
  return fs::exists(program) ? program.string() : std::string{};
}

void BM_ImportThroughHeadless(benchmark::State& state) {
  const std::string program = HeadlessProgram();
  if (program.empty()) {
    state.SkipWithError("kivo is not built beside the benchmark");
    return;
  }
  const std::string& text = ProseFile();
  const std::string keys = ScratchPath("keys");
  std::ofstream(keys, std::ios::binary) << " #TEXT\r" << text << "\r#QUIT\r";
  double childSeconds = 0;
  for (auto _ : state) {
    double wall = 0;
    if (!RunHeadless(program, keys, wall, childSeconds)) state.SkipWithError("kivo did not end normally");
    state.SetIterationTime(wall);
  }
  double bytes = static_cast<double>(fs::file_size(text)) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["child_cpu_MB_per_s"] = childSeconds > 0 ? bytes / childSeconds / 1e6 : 0;
  state.counters["x_read_and_split_cpu"] =
      childSeconds / static_cast<double>(state.iterations()) / ReadAndSplitSeconds(text);
  std::remove(keys.c_str());
}
BENCHMARK(BM_ImportThroughHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Start-up: kivo --headless with no input runs to the version page, finds
// no key to end its wait, and ends. Wall time is reported, CPU a counter.
void BM_StartUpHeadless(benchmark::State& state) {
  const std::string program = HeadlessProgram();
  if (program.empty()) {
    state.SkipWithError("kivo is not built beside the benchmark");
    return;
  }
  double childSeconds = 0;
  for (auto _ : state) {
    double wall = 0;
    if (!RunHeadless(program, "", wall, childSeconds)) state.SkipWithError("kivo did not end normally");
    state.SetIterationTime(wall);
  }
  state.counters["child_cpu_ms"] = childSeconds * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartUpHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
