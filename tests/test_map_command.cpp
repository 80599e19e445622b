// kivo --map, as a user runs it: a vocabulary file printed as a graph that
// Graphviz's dot draws, the choice of words, and what it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_runner.h"
#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using e2e::HeadlessRun;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts overlapping matches, because each search restarts one byte past the last match: "aa"
// occurs twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// HELLO -> CAFé -> A\B as statements (é is byte 0x82), WHY? alone.
const std::string kBrain =
    "3,1\r\n\"HELLO\",\"1\",\"2|\",\"0\"\r\n\"CAF\x82\",\"0\",\"3|\",\"0\"\r\n\"A\\B\",\"0\",\"\",\"1\"\r\n"
    "\"WHY\",\"1\",\"\",\"1\"\r\n\r\n12:00:00      01-01-2000\r\n";

// SetUp writes kBrain as BRAIN.KV into the scratch folder before every test, so each test and each
// run of Map sees the same four-word file.
class MapCommandTest : public support::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    support::WriteFile(folder_ / "BRAIN.KV", kBrain);
  }
  // Runs kivo with no typed input in the scratch folder; an empty stateHome is passed through as
  // is, and a run that timed out fails the test but is still returned.
  HeadlessRun Map(std::vector<std::string> arguments, const fs::path& stateHome = {}) const {
    e2e::HeadlessOptions options;
    options.Arguments = std::move(arguments);
    options.WorkingDirectory = folder_;
    options.StateHome = stateHome;
    HeadlessRun run = e2e::RunHeadless("", options);
    EXPECT_FALSE(run.TimedOut);
    return run;
  }
  // The SVG that dot makes of `dot`; fails the test when dot refuses it.
  std::string DrawnByDot(const std::string& dot) const {
    support::WriteFile(folder_ / "map.dot", dot);
    // Standard error goes to dot.errors so that a refusal by dot can be shown in the failure
    // message; the SVG is read even when dot failed.
    std::string command = "dot -Tsvg '" + (folder_ / "map.dot").string() + "' > '" + (folder_ / "map.svg").string() +
                          "' 2> '" + (folder_ / "dot.errors").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0)
        << "dot -Tsvg failed (scripts/install_deps installs graphviz): " << support::ReadFile(folder_ / "dot.errors");
    return support::ReadFile(folder_ / "map.svg");
  }
};

TEST_F(MapCommandTest, TheWholeVocabularyIsAGraphThatDotDraws) {
  HeadlessRun run = Map({"--map", "brain"});   // named as at start-up: BRAIN.KV
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Errors, "");
  // Four rows in kBrain give four labelled nodes; the links "2|" from HELLO and "3|" from CAF give
  // the two edges.
  EXPECT_EQ(Count(run.Output, "[label="), 4);
  EXPECT_EQ(Count(run.Output, " -> "), 2);
  std::string svg = DrawnByDot(run.Output);
  EXPECT_EQ(Count(svg, "class=\"node\""), 4);
  EXPECT_EQ(Count(svg, "class=\"edge\""), 2);
  // The file holds é as byte 0x82, so the map must turn that byte into é for dot to draw it as
  // shown here.
  for (const char* word : {">HELLO<", ">CAFé<", ">A\\B<", ">WHY<"}) EXPECT_TRUE(Contains(svg, word)) << word;
  // The same text every time.
  EXPECT_EQ(Map({"--map", "BRAIN.KV"}).Output, run.Output);
}

TEST_F(MapCommandTest, AroundAndTopChooseTheWords) {
  // Shown labels with A\\\\B expect the backslash in A\B doubled inside the dot label, and CAF
  // matches CAFé by its prefix alone.
  const struct {
    std::vector<std::string> Arguments;
    std::vector<const char*> Shown, LeftOut;
  } cases[] = {
      {{"--map", "--around", "café", "--depth", "1", "BRAIN.KV"}, {"HELLO", "CAF", "A\\\\B"}, {"WHY"}},
      {{"--map", "--around", "hello", "BRAIN.KV"}, {"HELLO", "CAF", "A\\\\B"}, {"WHY"}},
      {{"--map", "--around", "HELLO", "--depth", "0", "BRAIN.KV"}, {"HELLO"}, {"CAF", "WHY"}},
      {{"--map", "--top", "1", "BRAIN.KV"}, {"CAF"}, {"HELLO", "WHY"}},
      {{"--map", "--top", "BRAIN.KV"}, {"HELLO", "CAF", "A\\\\B", "WHY"}, {}},   // 150 words
  };
  for (const auto& c : cases) {
    // Every case has at least three arguments, so Arguments[2] names the case: the word after
    // --around, or the value after --top.
    SCOPED_TRACE(c.Arguments[2]);
    // Depth 1 around CAF reaches both HELLO and A\B, so links are followed in both directions;
    // depth 0 leaves only the word itself.
    HeadlessRun run = Map(c.Arguments);
    EXPECT_EQ(run.Status, 0) << run.Errors;
    for (const char* word : c.Shown) EXPECT_TRUE(Contains(run.Output, std::string("label=\"") + word)) << word;
    for (const char* word : c.LeftOut) EXPECT_FALSE(Contains(run.Output, std::string("label=\"") + word)) << word;
  }
}

TEST_F(MapCommandTest, TheNewestRecoveryFileWithRecover) {
  fs::path state = folder_ / "state";
  fs::create_directories(state / "kivotalk");
  support::WriteFile(state / "kivotalk" / "RECOVERED-20260101-000000.KV", kBrain);
  // No file is named, so the vocabulary must come from the recovery file under state/kivotalk.
  HeadlessRun run = Map({"--map", "--recover"}, state);
  EXPECT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(Count(run.Output, "[label="), 4);
}

TEST_F(MapCommandTest, WhatItCannotDrawIsSaidOnStandardError) {
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    const char* Error;
  } cases[] = {
      {{"--map", "NONE.KV"}, 1, "kivo: NONE.KV: File not found\n"},
      {{"--map", "--around", "nowhere", "BRAIN.KV"}, 1, "kivo: BRAIN.KV does not hold the word nowhere\n"},
      {{"--map"}, 2, "kivo: --map needs a vocabulary file"},
      {{"--map", "BRAIN.KV", "--around"}, 2, "kivo: --around needs a value"},
      {{"--map", "--depth", "two", "BRAIN.KV"}, 2, "kivo: --depth needs a number of links, not two"},
      {{"--top", "3", "BRAIN.KV"}, 2, "kivo: --around, --depth and --top go with --map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    // Errors are matched by prefix because the status-2 messages have no newline in the case, so
    // more text may follow; standard output must stay empty in every case.
    HeadlessRun run = Map(c.Arguments);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_EQ(run.Output, "");
    EXPECT_TRUE(run.Errors.starts_with(c.Error)) << run.Errors;
  }
}

}  // namespace
}  // namespace kivo
