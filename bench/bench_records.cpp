// Speed of the record layer: tokenizing a large text file, and writing and
// reading a full vocabulary through the codec without the pacing pause.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/vocabulary.h"
#include "storage/record_file.h"
#include "storage/vocabulary_file.h"

namespace {

namespace fs = std::filesystem;

std::string ScratchPath(const std::string& name) {
  return (fs::temp_directory_path() / ("kivo_bench_" + std::to_string(getpid()) + "_" + name)).string();
}

// About 10 MB of prose-like lines with commas, quotes and blank lines.
const std::string& TextFile() {
  static const std::string path = [] {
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
  }();
  return path;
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
void FillTable(kivo::VocabularyTable& table, const char* stem) {
  const int capacity = table.Capacity();
  table.ReplaceRows(capacity, [&](int row, kivo::WordRow& cells) {
    cells.Word = std::string(stem) + std::to_string(row);
    cells.Start = row % 3 == 0 ? "1" : "0";
    cells.End = row % 5 == 0 ? "1" : "0";
    cells.Links.clear();
    for (int k = 1; k <= 4; ++k) cells.Links += std::to_string((row * 7 + k * 13) % capacity + 1) + "|";
  });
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

// The whole "#TEXT" of the 10 MB file through kivo --headless (the program
// built beside this benchmark): start-up, every item learned, the indicator
// drawn per item, and the quit. Wall time is what is reported; the child's
// CPU time is a counter, since the machine may be shared.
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
  const std::string& text = TextFile();
  const std::string keys = ScratchPath("keys");
  std::ofstream(keys, std::ios::binary) << " #TEXT\r" << text << "\r#QUIT\r";
  double childSeconds = 0;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      int in = open(keys.c_str(), O_RDONLY);
      int out = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      execl(program.c_str(), program.c_str(), "--headless", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    getrusage(RUSAGE_CHILDREN, &after);
    childSeconds += static_cast<double>(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec -
                                        before.ru_stime.tv_sec) +
                    static_cast<double>(after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec -
                                        before.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("kivo did not end normally");
  }
  double bytes = static_cast<double>(fs::file_size(text)) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["child_cpu_MB_per_s"] = childSeconds > 0 ? bytes / childSeconds / 1e6 : 0;
  std::remove(keys.c_str());
}
BENCHMARK(BM_ImportThroughHeadless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
