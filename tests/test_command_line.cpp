// The command line, through kivo --headless: the help, refused options, a
// vocabulary file named as a plain argument, and --fast.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "headless_runner.h"
#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using e2e::HeadlessRun;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test runs the headless program with the fixture's scratch folder as its working directory,
// so the relative names below are written, read and loaded inside it.
class CommandLineTest : public support::ScratchFolderTest {
 protected:
  // Runs one headless program with these keys and arguments. A run that timed out fails the test
  // but is still returned, so the checks that follow can show what it printed.
  HeadlessRun Run(const std::string& keys, std::vector<std::string> arguments) const {
    e2e::HeadlessOptions options;
    options.Arguments = std::move(arguments);
    options.WorkingDirectory = folder_;
    HeadlessRun run = e2e::RunHeadless(keys, options);
    EXPECT_FALSE(run.TimedOut);
    return run;
  }
  // Makes the parent folders first, so a name with a folder in it, such as "SUB/BRAIN.KV", can be
  // written.
  void Write(const fs::path& name, const std::string& bytes) const {
    fs::create_directories((folder_ / name).parent_path());
    support::WriteFile(folder_ / name, bytes);
  }
  std::string Read(const fs::path& name) const { return support::ReadFile(folder_ / name); }

};

// Each option must start a line after two blanks and be followed by two blanks, so "--top [N]"
// checks the whole form shown. -h and --help must print the same text, with status 0 and nothing
// on the error stream.
TEST_F(CommandLineTest, HelpGivesEveryOptionALine) {
  HeadlessRun help = Run("", {"-h"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Errors, "");
  EXPECT_EQ(Run("", {"--help"}).Output, help.Output);
  for (const char* option : {"FILE", "/L:FILE", "/A", "--window", "--terminal", "--headless", "--fast", "--recover",
                             "--no-recovery", "--map", "--around WORD", "--depth N", "--top [N]", "-h, --help", "--version"}) {
    EXPECT_TRUE(Contains(help.Output, std::string("\n  ") + option + "  ")) << option << "\n" << help.Output;
  }
}

TEST_F(CommandLineTest, AnUnknownOptionIsRefusedWithTheUsage) {
  // Option names are matched exactly, so "--FAST" and "-help" are refused like any unknown word.
  // Status 2 and an empty output show the conversation never ran, and the error text begins with
  // the option, then the usage.
  for (const char* option : {"--bogus", "-x", "-", "--FAST", "-help"}) {
    SCOPED_TRACE(option);
    HeadlessRun run = Run(" #QUIT\r", {option});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Output, "");
    EXPECT_TRUE(run.Errors.starts_with(std::string("kivo: unknown option ") + option + "\nUsage: kivo")) << run.Errors;
  }
  HeadlessRun two = Run(" #QUIT\r", {"ONE.KV", "TWO.KV"});
  EXPECT_EQ(two.Status, 2);
  EXPECT_TRUE(Contains(two.Errors, "one vocabulary file at a time")) << two.Errors;
}

TEST_F(CommandLineTest, APlainArgumentIsLoadedAtStartUp) {
  // The first line gives the counts of words and question words (2 and 0), and each row after it
  // gives one entry. The "##" count shows which file was loaded.
  const std::string twoWords = "2,0\r\n\"HELLO\",\"1\",\"2|\",\"0\"\r\n\"THERE\",\"0\",\"\",\"1\"\r\n";
  const std::string threeWords = "3,0\r\n\"A\",\"1\",\"\",\"1\"\r\n\"B\",\"1\",\"\",\"1\"\r\n\"C\",\"1\",\"\",\"1\"\r\n";
  Write("SUB/BRAIN.KV", twoWords);
  Write("MY BRAIN.KV", threeWords);
  Write("OTHER.KV", threeWords);
  // The file is named by the last argument. With both "/L:OTHER" and "SUB/BRAIN" the count is 2,
  // not the 3 of OTHER.KV, so the plain argument's file is the one loaded.
  const struct {
    std::vector<std::string> Arguments;
    const char* Words;
  } cases[] = {
      {{"SUB/BRAIN.KV"}, "Words          : 2"},   // a path, which "/L:" cannot name
      {{"SUB/BRAIN"}, "Words          : 2"},      // the default extension
      {{"MY BRAIN.KV"}, "Words          : 3"},    // a blank inside the name
      {{"/L:OTHER", "SUB/BRAIN"}, "Words          : 2"},
      {{(folder_ / "sub" / "brain.kv").string()}, "Words          : 2"},   // found apart from case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    HeadlessRun run = Run(" ##\r", c.Arguments);
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(Contains(run.Output, c.Words)) << run.Output;
  }
  // A missing file is reported as "/L:" reports it.
  HeadlessRun missing = Run(" ", {"SUB/NONE.KV"});
  EXPECT_TRUE(Contains(missing.Output, "File not found : SUB/NONE.KV")) << missing.Output;
}

// A full vocabulary: 1,000 words and 500 question words.
std::string FullVocabulary() {
  std::ostringstream rows;
  rows << "1000,500\r\n";
  // Rows 1 to 1000 are words and rows 1001 to 1500 are question words. Each row links to row %
  // 1000 + 1, so row 1000 links back to 1 and row 1500 to 501.
  for (int row = 1; row <= 1500; ++row) {
    int next = row % 1000 + 1;
    rows << "\"W" << row << "\",\"1\",\"" << next << "|\",\"" << (row % 2) << "\"\r\n";
  }
  return rows.str();
}

TEST_F(CommandLineTest, FastLoadsAndSavesAFullVocabularyUnchanged) {
  // Paced, this load and save would take most of two minutes.
  const std::string rows = FullVocabulary();
  Write("FULL.KV", rows + "\r\n12:00:00      01-01-2000\r\n");
  // A blank ends the version page. "#SAVE" asks for a name, and the "COPY" typed is saved as
  // COPY.KV.
  HeadlessRun run = Run(" #SAVE\rCOPY\r#QUIT\r", {"--fast", "FULL.KV"});
  EXPECT_EQ(run.Status, 0);
  // Only the rows and the line break before the stamp are compared, since the copy's stamp carries
  // the time of the run.
  EXPECT_EQ(Read("COPY.KV").substr(0, rows.size() + 2), rows + "\r\n");
}

}  // namespace
}  // namespace kivo
