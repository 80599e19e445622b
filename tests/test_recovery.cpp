// Recovery files, through kivo --headless with XDG_STATE_HOME in a scratch
// folder: every way the program ends keeps the words it learned and never
// saved, a session with nothing new keeps nothing, the ten newest files stay,
// and --recover loads the newest.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "headless_runner.h"
#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using e2e::HeadlessRun;

const std::string kTwoWords = "2,0\r\n\"OLD\",\"1\",\"2|\",\"0\"\r\n\"WORDS\",\"0\",\"\",\"1\"\r\n\r\n";

class RecoveryTest : public support::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    fs::create_directory(folder_ / "work");
  }

  fs::path Work() const { return folder_ / "work"; }
  fs::path Recovered() const { return folder_ / "state" / "kivotalk"; }

  e2e::HeadlessOptions Options(std::vector<std::string> arguments = {}) const {
    e2e::HeadlessOptions options;
    options.arguments = std::move(arguments);
    options.workingDirectory = Work();
    options.stateHome = folder_ / "state";
    return options;
  }

  // The recovery files, by name.
  std::vector<std::string> RecoveryFiles() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Recovered(), error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string Read(const fs::path& path) { return support::ReadFile(path); }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Waits (up to ten seconds) until `ready` holds.
template <typename Ready>
bool WaitUntil(Ready ready) {
  for (int i = 0; i < 1000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(RecoveryTest, EveryEndKeepsUnsavedWordsInAFileThatLoadsBack) {
  struct Case {
    const char* name;
    int signal;        // 0: the program ends by its keys
    std::string end;   // the keys after the taught line
    int status;
  };
  const Case cases[] = {
      {"#QUIT", 0, "#QUIT\r", 0},
      {"end of input", 0, "", 0},
      {"SIGTERM", SIGTERM, "#COPY\r", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "#COPY\r", 128 + SIGHUP},
      {"SIGINT", SIGINT, "#COPY\r", 128 + SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_ / "state");
    fs::remove(Work() / "COMMENTS.DAT");
    e2e::HeadlessOptions options = Options();
    if (c.signal != 0) {
      // Signalled while it waits for more input, once "#COPY" shows the
      // line was learned.
      options.holdInputOpen = true;
      options.started = [&](pid_t child) {
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(Work() / "COMMENTS.DAT"); }));
        kill(child, c.signal);
      };
    }
    HeadlessRun run = e2e::RunHeadless(" kept words live on\r" + c.end, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, c.status);

    std::vector<std::string> files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string path = (Recovered() / files[0]).string();
    EXPECT_EQ(run.errors, "kivo: unsaved words kept in " + path + " (kivo --recover loads them)\n");
    EXPECT_TRUE(Contains(Read(path), "\"KEPT\",\"1\",\"2|\",\"0\"\r\n")) << Read(path);

    // The file loads back as the start-up file, and the session that only
    // looked at it keeps nothing more.
    fs::copy_file(path, Work() / "BACK.KV", fs::copy_options::overwrite_existing);
    HeadlessRun again = e2e::RunHeadless(" ##\r", Options({"/L:BACK"}));
    EXPECT_TRUE(Contains(again.output, "Words          : 4")) << again.output;
    EXPECT_EQ(again.errors, "");
    EXPECT_EQ(RecoveryFiles().size(), 1u);
  }
}

TEST_F(RecoveryTest, NothingNewMeansNoFile) {
  std::ofstream(Work() / "BRAIN.KV", std::ios::binary) << kTwoWords;
  const struct {
    const char* name;
    std::string keys;
    std::vector<std::string> arguments;
  } cases[] = {
      {"only commands", " ##\r#LIST\r\r#QUIT\r", {}},
      {"a loaded file, unchanged", " ##\r#QUIT\r", {"/L:BRAIN"}},
      {"words taught, then saved", " new words\r#SAVE\rSAVED\r#QUIT\r", {}},
      {"words taught, then forgotten", " hi\r#NEW\r#QUIT\r", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run = e2e::RunHeadless(c.keys, Options(c.arguments));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
  }
  // Only "#NEW" after unsaved words kept one, without a word.
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(Contains(Read(Recovered() / files[0]), "\"HI\"")) << Read(Recovered() / files[0]);
}

TEST_F(RecoveryTest, NewAndLoadKeepTheWordsTheyReplaceSilently) {
  std::ofstream(Work() / "BRAIN.KV", std::ios::binary) << kTwoWords;
  // "#NEW" forgets "first", the load replaces "second", "#QUIT" leaves the
  // loaded file unchanged: two files, and nothing said about them.
  HeadlessRun run = e2e::RunHeadless(" first\r#NEW\rsecond\r#LOAD\rBRAIN\r#QUIT\r", Options());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 2u);
  std::string both = Read(Recovered() / files[0]) + Read(Recovered() / files[1]);
  EXPECT_TRUE(Contains(both, "\"FIRST\"")) << both;
  EXPECT_TRUE(Contains(both, "\"SECOND\"")) << both;

  // A load that fails before the file is open replaces nothing: no file.
  run = e2e::RunHeadless(" third\r#LOAD\rMISSING\r x\r#SAVE\rTHIRD\r#QUIT\r", Options());
  EXPECT_EQ(RecoveryFiles().size(), 2u);
}

TEST_F(RecoveryTest, TheTenNewestStayAndRecoverLoadsTheNewest) {
  fs::create_directories(Recovered());
  // Older files, one with a suffix; "-10" is newer than "-9". A file of
  // another name is left alone.
  const std::vector<std::string> old = {
      "RECOVERED-20200101-000001.KV",   "RECOVERED-20200101-000002.KV",   "RECOVERED-20200101-000003.KV",
      "RECOVERED-20200101-000004.KV",   "RECOVERED-20200101-000005.KV",   "RECOVERED-20200101-000006.KV",
      "RECOVERED-20200101-000007.KV",   "RECOVERED-20200101-000008.KV",   "RECOVERED-20200101-000009.KV",
      "RECOVERED-20200101-000009-9.KV", "RECOVERED-20200101-000009-10.KV"};
  for (const std::string& name : old) std::ofstream(Recovered() / name, std::ios::binary) << kTwoWords;
  std::ofstream(Recovered() / "notes.txt") << "mine";

  HeadlessRun run = e2e::RunHeadless(" newest words\r", Options());
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 11u);   // ten recovery files and notes.txt
  EXPECT_EQ(files.front(), "RECOVERED-20200101-000003.KV");
  EXPECT_TRUE(std::find(files.begin(), files.end(), "RECOVERED-20200101-000009-10.KV") != files.end());
  EXPECT_TRUE(std::find(files.begin(), files.end(), "notes.txt") != files.end());
  auto newest = std::find_if(files.begin(), files.end(), [&old](const std::string& name) {
    return name.starts_with("RECOVERED-") && std::find(old.begin(), old.end(), name) == old.end();
  });
  ASSERT_NE(newest, files.end());

  // --recover loads the newest: "NEWEST WORDS", two words, and names it;
  // then keeps nothing more, as nothing changed.
  run = e2e::RunHeadless(" #LIST\r", Options({"--recover"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.output, "NEWEST")) << run.output;
  EXPECT_EQ(run.errors, "kivo: loading the newest recovery file, " + (Recovered() / *newest).string() + "\n");
  EXPECT_EQ(RecoveryFiles().size(), 11u);

  // --no-recovery keeps none; --recover with none to load says so.
  run = e2e::RunHeadless(" more words\r", Options({"--no-recovery"}));
  EXPECT_EQ(RecoveryFiles().size(), 11u);
  fs::remove_all(Recovered());
  run = e2e::RunHeadless(" ", Options({"--recover"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "kivo: no recovery file in " + Recovered().string() + "\n");
}

TEST_F(RecoveryTest, AFailedWriteIsReportedAndTheProgramStillEnds) {
  // The recovery folder's place is taken by a file.
  fs::create_directories(folder_ / "state");
  std::ofstream(Recovered()) << "in the way";
  HeadlessRun run = e2e::RunHeadless(" words in danger\r#QUIT\r", Options());
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.errors, "kivo: unsaved words could not be kept in " + Recovered().string() + ": "))
      << run.errors;
  EXPECT_TRUE(Contains(run.output, " USER: ? #QUIT")) << run.output;
}

TEST_F(RecoveryTest, ASignalEndsAPacedSaveAtOnceAndLeavesNoTemporary) {
  // Four hundred words: a paced save of them takes seconds.
  {
    std::ofstream text(Work() / "WORDS.TXT", std::ios::binary);
    for (int i = 0; i < 400; ++i) text << "w" << i << (i % 100 == 99 ? ".\r\n" : " ");
  }
  e2e::HeadlessOptions options = Options();
  options.holdInputOpen = true;
  options.started = [&](pid_t child) {
    // Once the save has begun its temporary, it is under way.
    EXPECT_TRUE(WaitUntil([&] {
      return std::distance(fs::directory_iterator(Work()), fs::directory_iterator{}) > 1;
    }));
    kill(child, SIGTERM);
  };
  HeadlessRun run = e2e::RunHeadless(" #TEXT\rWORDS.TXT\r#SAVE\rBIG\r", options);
  EXPECT_EQ(run.status, 128 + SIGTERM);
  // Nothing of the save is left: no target, no temporary.
  EXPECT_EQ(support::Listing(Work()), std::vector<std::string>{"WORDS.TXT"});
  // The words are kept all the same, written on the program's own path.
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 1u);
  std::string kept = Read(Recovered() / files[0]);
  EXPECT_TRUE(kept.starts_with("400,0\r\n")) << kept.substr(0, 20);
}

}  // namespace
}  // namespace kivo
