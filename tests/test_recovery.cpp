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
    options.Arguments = std::move(arguments);
    options.WorkingDirectory = Work();
    options.StateHome = folder_ / "state";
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
    const char* Name;
    int Signal;        // 0: the program ends by its keys
    std::string End;   // the keys after the taught line
    int Status;
  };
  const Case cases[] = {
      {"#QUIT", 0, "#QUIT\r", 0},
      {"end of input", 0, "", 0},
      {"SIGTERM", SIGTERM, "#COPY\r", 128 + SIGTERM},
      {"SIGHUP", SIGHUP, "#COPY\r", 128 + SIGHUP},
      {"SIGINT", SIGINT, "#COPY\r", 128 + SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(folder_ / "state");
    fs::remove(Work() / "COMMENTS.DAT");
    e2e::HeadlessOptions options = Options();
    if (c.Signal != 0) {
      // Signalled while it waits for more input, once "#COPY" shows the
      // line was learned.
      options.HoldInputOpen = true;
      options.Started = [&](pid_t child) {
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(Work() / "COMMENTS.DAT"); }));
        kill(child, c.Signal);
      };
    }
    HeadlessRun run = e2e::RunHeadless(" kept words live on\r" + c.End, options);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Status, c.Status);

    std::vector<std::string> files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string path = (Recovered() / files[0]).string();
    EXPECT_EQ(run.Errors, "kivo: unsaved words kept in " + path + " (kivo --recover loads them)\n");
    EXPECT_TRUE(Contains(Read(path), "\"KEPT\",\"1\",\"2|\",\"0\"\r\n")) << Read(path);

    // The file loads back as the start-up file, and the session that only
    // looked at it keeps nothing more.
    fs::copy_file(path, Work() / "BACK.KV", fs::copy_options::overwrite_existing);
    HeadlessRun again = e2e::RunHeadless(" ##\r", Options({"/L:BACK"}));
    EXPECT_TRUE(Contains(again.Output, "Words          : 4")) << again.Output;
    EXPECT_EQ(again.Errors, "");
    EXPECT_EQ(RecoveryFiles().size(), 1u);
  }
}

TEST_F(RecoveryTest, NothingNewMeansNoFile) {
  std::ofstream(Work() / "BRAIN.KV", std::ios::binary) << kTwoWords;
  const struct {
    const char* Name;
    std::string Keys;
    std::vector<std::string> Arguments;
  } cases[] = {
      {"only commands", " ##\r#LIST\r\r#QUIT\r", {}},
      {"a loaded file, unchanged", " ##\r#QUIT\r", {"/L:BRAIN"}},
      {"words taught, then saved", " new words\r#SAVE\rSAVED\r#QUIT\r", {}},
      {"words taught, then forgotten", " hi\r#NEW\r#QUIT\r", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    HeadlessRun run = e2e::RunHeadless(c.Keys, Options(c.Arguments));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Errors, "");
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
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Errors, "");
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
  ASSERT_EQ(run.Status, 0);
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
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(Contains(run.Output, "NEWEST")) << run.Output;
  EXPECT_EQ(run.Errors, "kivo: loading the newest recovery file, " + (Recovered() / *newest).string() + "\n");
  EXPECT_EQ(RecoveryFiles().size(), 11u);

  // --no-recovery keeps none; --recover with none to load says so.
  run = e2e::RunHeadless(" more words\r", Options({"--no-recovery"}));
  EXPECT_EQ(RecoveryFiles().size(), 11u);
  fs::remove_all(Recovered());
  run = e2e::RunHeadless(" ", Options({"--recover"}));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Errors, "kivo: no recovery file in " + Recovered().string() + "\n");
}

TEST_F(RecoveryTest, EmptyFilesNeverPushOutOneThatHoldsWords) {
  // A double signal or a failed clean-up leaves empty files; a file that
  // holds something that does not load is left for a person to look at.
  fs::create_directories(Recovered());
  const std::string real = "RECOVERED-20200101-000001.KV", unloadable = "RECOVERED-20200101-000002.KV";
  std::ofstream(Recovered() / real, std::ios::binary) << kTwoWords;
  std::ofstream(Recovered() / unloadable, std::ios::binary) << "99999,0\r\n";
  for (int i = 3; i <= 11; ++i) std::ofstream(Recovered() / ("RECOVERED-20200101-0000" + std::to_string(i + 10) + ".KV"));

  // Two sessions with new words: the real file stays, the empty ones go.
  for (const char* words : {" new words\r", " more words\r"}) ASSERT_EQ(e2e::RunHeadless(words, Options()).Status, 0);
  std::vector<std::string> files = RecoveryFiles();
  ASSERT_EQ(files.size(), 4u) << ::testing::PrintToString(files);
  EXPECT_EQ(files[0], real);
  EXPECT_EQ(files[1], unloadable);
  EXPECT_EQ(Read(Recovered() / real), kTwoWords);
}

// When the words cannot be kept before "#NEW" or "#LOAD" replaces them, the
// command stops with an error on the screen and the words stay, to be saved.
TEST_F(RecoveryTest, AKeepThatFailsStopsNewAndLoadAndKeepsTheWords) {
  fs::create_directories(folder_ / "state");
  std::ofstream(Recovered()) << "in the way";
  std::ofstream(Work() / "BRAIN.KV", std::ios::binary) << kTwoWords << "12:00:00      01-01-2000\r\n";
  for (const std::string command : {"#NEW\r", "#LOAD\rBRAIN\r"}) {
    HeadlessRun stopped = e2e::RunHeadless(" three precious words\r" + command, Options({"--no-recovery"}));
    EXPECT_EQ(stopped.Row(24).find("Device I/O error"), std::string::npos) << "--no-recovery keeps nothing";
    stopped = e2e::RunHeadless(" three precious words\r" + command, Options());
    EXPECT_NE(stopped.Row(24).find("Device I/O error"), std::string::npos) << command << stopped.Output;
    EXPECT_FALSE(Contains(stopped.Output, "All Data Has Been Erased")) << stopped.Output;

    HeadlessRun after = e2e::RunHeadless(" three precious words\r" + command + "x#SAVE\rKEPT\r##\r", Options());
    EXPECT_TRUE(Contains(after.Output, "Words          : 3")) << command << after.Output;
    EXPECT_TRUE(Contains(Read(Work() / "KEPT.KV"), "\"PRECIOUS\"")) << command;
    fs::remove(Work() / "KEPT.KV");
  }
}

TEST_F(RecoveryTest, AFailedWriteIsReportedAndTheProgramStillEnds) {
  // The recovery folder's place is taken by a file.
  fs::create_directories(folder_ / "state");
  std::ofstream(Recovered()) << "in the way";
  HeadlessRun run = e2e::RunHeadless(" words in danger\r#QUIT\r", Options());
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(Contains(run.Errors, "kivo: unsaved words could not be kept in " + Recovered().string() + ": "))
      << run.Errors;
  EXPECT_TRUE(Contains(run.Output, " USER: ? #QUIT")) << run.Output;
}

TEST_F(RecoveryTest, ASignalEndsAPacedSaveAtOnceAndLeavesNoTemporary) {
  // Four hundred words: a paced save of them takes seconds.
  {
    std::ofstream text(Work() / "WORDS.TXT", std::ios::binary);
    for (int i = 0; i < 400; ++i) text << "w" << i << (i % 100 == 99 ? ".\r\n" : " ");
  }
  e2e::HeadlessOptions options = Options();
  options.HoldInputOpen = true;
  options.Started = [&](pid_t child) {
    // Once the save has begun its temporary, it is under way.
    EXPECT_TRUE(WaitUntil([&] {
      return std::distance(fs::directory_iterator(Work()), fs::directory_iterator{}) > 1;
    }));
    kill(child, SIGTERM);
  };
  HeadlessRun run = e2e::RunHeadless(" #TEXT\rWORDS.TXT\r#SAVE\rBIG\r", options);
  EXPECT_EQ(run.Status, 128 + SIGTERM);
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
