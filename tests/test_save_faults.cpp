// Saves that go wrong on the way, run through kivo --headless: the process
// killed while the paced save is writing, a disk that fills up (a small
// memory disk, so that writes fail with "no space" rather than a size
// limit) and a folder on a disk mounted read-only. In every case the file
// that was there before must be left byte for byte as it was.
//
// The disk cases mount a tmpfs inside a mount namespace of their own, which
// needs root (or the capability to mount); elsewhere they are skipped. The
// full-disk case by file-size limit and the read-only folder by permission
// bits are in test_file_commands.cpp.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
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

const std::string kOldFile = "1,0\r\n\"OLD\",\"1\",\"\",\"1\"\r\n\r\n12:00:00      01-01-2000\r\n";
const std::string kOldBody = "1,0\r\n\"OLD\",\"1\",\"\",\"1\"\r\n";

using support::Body;
using support::Listing;
using support::ReadFile;
using support::WriteFile;

// One line of many words: a vocabulary whose save takes seconds.
std::string ManyWords(int count) {
  std::string line;
  for (int i = 1; i <= count; ++i) line += "W" + std::to_string(i) + " ";
  return line + "\r";
}

// Starts kivo --headless in `folder` with the keys on standard input.
pid_t StartKivo(const fs::path& folder, const fs::path& keys, const fs::path& screen) {
  pid_t child = fork();
  if (child == 0) {
    e2e::RedirectChild(folder, keys, screen);
    e2e::ExecHeadlessKivo();
  }
  return child;
}

// The temporary a save writes beside its target, once it exists.
std::string WaitForTemporary(const fs::path& folder, const std::string& target) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : Listing(folder)) {
      if (name.rfind(target + ".tmp", 0) == 0) return name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

class SaveFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = support::MakeScratchFolder("kivo_faults");
    side_ = support::MakeScratchFolder("kivo_faults_side");
    ASSERT_FALSE(folder_.empty());
    ASSERT_FALSE(side_.empty());
  }
  void TearDown() override {
    support::RemoveScratchFolder(folder_);
    support::RemoveScratchFolder(side_);
  }

  // Types `keys`, waits until the save of `target` has begun writing its
  // temporary, lets it write for a moment and kills the process.
  std::string KillDuringSave(const std::string& keys, const std::string& target) {
    WriteFile(side_ / "keys", keys);
    pid_t child = StartKivo(folder_, side_ / "keys", side_ / "screen");
    EXPECT_GT(child, 0);
    std::string temporary = WaitForTemporary(folder_, target);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended before it was killed";
    return temporary;
  }

  e2e::HeadlessRun Run(const std::string& keys) const {
    e2e::HeadlessOptions options;
    options.WorkingDirectory = folder_;
    e2e::HeadlessRun run = e2e::RunHeadless(" " + keys, options);
    EXPECT_EQ(run.Status, 0);
    return run;
  }

  fs::path folder_, side_;
};

TEST_F(SaveFaultsTest, AKilledSaveLeavesTheOldFileAndATemporaryThatTheNextSaveRemoves) {
  WriteFile(folder_ / "BRAIN.KV", kOldFile);
  std::string temporary = KillDuringSave(" " + ManyWords(100) + "#save\rbrain\ry", "BRAIN.KV");
  ASSERT_FALSE(temporary.empty()) << "the save never began";
  EXPECT_EQ(ReadFile(folder_ / "BRAIN.KV"), kOldFile);
  // The killed process could not remove its temporary; it is the only
  // other file, and its name (lower-case "tmp") is one that the naming rule,
  // which upper-cases what is typed, can never produce.
  EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"BRAIN.KV", temporary}));
  EXPECT_NE(temporary.find("tmp"), std::string::npos);
  // Typing the leftover's name does not reach it.
  e2e::HeadlessRun named = Run("#load\r" + temporary + "\r");
  EXPECT_NE(named.Row(24).find("File not found"), std::string::npos) << named.Output;

  // The next run loads the old vocabulary, not the half-written one, and
  // its save removes the leftover, whose lock no running save holds.
  Run("#load\rbrain\r#save\rafter\r#QUIT\r");
  EXPECT_EQ(Body(ReadFile(folder_ / "AFTER.KV")), kOldBody);
  EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"AFTER.KV", "BRAIN.KV"}));
}

// Only this program's temporaries whose lock is free go: one that a running
// save still writes stays, and so do files of any other name.
TEST_F(SaveFaultsTest, ASaveRemovesOnlyTemporariesThatNoRunningSaveHolds) {
  const std::vector<std::string> others = {"OTHER.KV.tmp-kivo-Zz9Yy8", "X.KV.tmpAb12Cd", "notes.tmp",
                                           "Y.KV.tmp-kivo-short"};
  for (const std::string& name : others) WriteFile(folder_ / name, "theirs");
  WriteFile(folder_ / "BRAIN.KV.tmp-kivo-Ab12Cd", "half a vocabulary");
  WriteFile(folder_ / ".tmp-kivo-Qq1Ww2", "half of one with a long name");
  int held = open((folder_ / others[0]).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  Run("hello\r#save\rfresh\r#QUIT\r");
  close(held);
  std::vector<std::string> expected = others;
  expected.push_back("FRESH.KV");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(folder_), expected);
}

TEST_F(SaveFaultsTest, AKilledSaveUnderANewNameLeavesNoVocabularyOfThatName) {
  std::string temporary = KillDuringSave(" " + ManyWords(100) + "#save\rfresh\r", "FRESH.KV");
  ASSERT_FALSE(temporary.empty()) << "the save never began";
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{temporary});
  e2e::HeadlessRun load = Run("#load\rfresh\r");
  EXPECT_NE(load.Row(24).find("File not found : FRESH.KV"), std::string::npos) << load.Output;
}

// SIGINT, SIGTERM and SIGHUP end the program through its own path, which
// removes the temporary of a save under way; the old file stays as it was.
TEST_F(SaveFaultsTest, ASaveEndedByASignalLeavesTheOldFileAndNoTemporary) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    WriteFile(folder_ / "BRAIN.KV", kOldFile);
    WriteFile(side_ / "keys", " " + ManyWords(100) + "#save\rbrain\ry");
    pid_t child = StartKivo(folder_, side_ / "keys", side_ / "screen");
    ASSERT_GT(child, 0);
    ASSERT_FALSE(WaitForTemporary(folder_, "BRAIN.KV").empty()) << "the save never began";
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal) << signal << ": status " << status;
    EXPECT_EQ(ReadFile(folder_ / "BRAIN.KV"), kOldFile) << signal;
    EXPECT_EQ(Listing(folder_), std::vector<std::string>{"BRAIN.KV"}) << signal;
  }
}

// Another program saves the same new name while this one writes: the
// later save asks, as if the file had been there from the start.
TEST_F(SaveFaultsTest, AFileThatAppearsDuringASaveIsAskedAbout) {
  const std::string theirs = "1,0\r\n\"THEIRS\",\"1\",\"\",\"1\"\r\n\r\n12:00:00      01-01-2000\r\n";
  for (char answer : {'n', 'y'}) {
    fs::remove(folder_ / "FRESH.KV");
    WriteFile(side_ / "keys", " " + ManyWords(100) + "#save\rfresh\r" + answer + "#QUIT\r");
    pid_t child = StartKivo(folder_, side_ / "keys", side_ / "screen");
    ASSERT_GT(child, 0);
    ASSERT_FALSE(WaitForTemporary(folder_, "FRESH.KV").empty()) << "the save never began";
    WriteFile(folder_ / "FRESH.KV", theirs);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The answer went to the question, not to the prompt as a line.
    const std::string screen = ReadFile(side_ / "screen");
    EXPECT_NE(screen.find(" USER: ? #QUIT"), std::string::npos) << screen;
    if (answer == 'n') {
      EXPECT_NE(screen.find("File Already Exists!\nOverwrite? (Y/N) N\n"), std::string::npos) << screen;
      EXPECT_EQ(ReadFile(folder_ / "FRESH.KV"), theirs);
    } else {
      EXPECT_EQ(Body(ReadFile(folder_ / "FRESH.KV")).substr(0, 8), "100,0\r\n\"");
    }
    EXPECT_EQ(Listing(folder_), std::vector<std::string>{"FRESH.KV"});
  }
}

// ---------------------------------------------------------------------------
// A small memory disk

constexpr int kCannotMount = 77;

struct DiskRun {
  bool Mounted = false;
  int Status = -1;           // kivo's exit status
  std::string Screen;        // what kivo printed
  std::vector<std::string> Listing;   // the disk's files afterwards
  std::string Brain;         // BRAIN.KV afterwards
};

// In a child with its own mount namespace: a 256 kB tmpfs on `disk` holding
// BRAIN.KV (the old file) and BIG.KV (a vocabulary larger than the free
// space once `fill` has filled the disk to 8 kB), mounted read-only when
// asked; kivo runs in it with /L:BIG and the keys. The namespace, and the
// disk with it, ends with the child, so the child reports what it found.
DiskRun RunOnSmallDisk(const fs::path& side, const std::string& keys, bool fill, bool readOnly) {
  const fs::path disk = side / "disk";
  fs::create_directory(disk);
  fs::remove(side / "BRAIN.KV");
  WriteFile(side / "keys", keys);
  pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("kivo-test", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
      _exit(kCannotMount);
    }
    WriteFile(disk / "BRAIN.KV", kOldFile);
    std::string big = "40,0\r\n";
    for (int row = 1; row <= 40; ++row) big += "\"" + std::string(1000, static_cast<char>('A' + row % 26)) + "\",\"1\",\"\",\"1\"\r\n";
    WriteFile(disk / "BIG.KV", big);
    if (fill) {
      struct statvfs space {};
      if (statvfs(disk.c_str(), &space) != 0) _exit(kCannotMount);
      const unsigned long long free = space.f_bavail * space.f_frsize;
      WriteFile(disk / "FILLER", std::string(free > 8192 ? free - 8192 : 0, 'f'));
    }
    if (readOnly && mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(kCannotMount);
    pid_t kivo = fork();
    if (kivo == 0) {
      e2e::RedirectChild(disk, side / "keys", side / "screen");
      e2e::ExecHeadlessKivo("/L:BIG");
    }
    int status = 0;
    waitpid(kivo, &status, 0);
    {
      std::ofstream report(side / "report");
      report << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n";
      for (const std::string& name : Listing(disk)) report << name << "\n";
    }
    std::error_code ignored;
    fs::copy_file(disk / "BRAIN.KV", side / "BRAIN.KV", ignored);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  DiskRun run;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == kCannotMount) return run;
  run.Mounted = true;
  std::ifstream report(side / "report");
  report >> run.Status;
  for (std::string name; report >> name;) run.Listing.push_back(name);
  run.Screen = ReadFile(side / "screen");
  run.Brain = ReadFile(side / "BRAIN.KV");
  return run;
}

enum class DiskState { Full, ReadOnly };

// On the small disk, full or read-only: a save over BRAIN.KV (after the
// overwrite question) fails with `message`, and the report stands on the
// last screen when no key follows; the old file stays and the folder holds
// `listing`. Then a save to a new name fails too, leaves no file behind,
// and a key ends the report so that the conversation goes on.
void ExpectBothSavesFail(const fs::path& side, DiskState state, const std::string& message,
                         const std::vector<std::string>& listing) {
  const bool fill = state == DiskState::Full, readOnly = state == DiskState::ReadOnly;
  DiskRun run = RunOnSmallDisk(side, " #save\rbrain\ry", fill, readOnly);
  if (!run.Mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Screen.find(message), std::string::npos) << run.Screen;
  EXPECT_EQ(run.Brain, kOldFile);
  EXPECT_EQ(run.Listing, listing);

  run = RunOnSmallDisk(side, " #save\rnew\r hi\r#QUIT\r", fill, readOnly);
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Screen.find("USER: ? #QUIT"), std::string::npos) << run.Screen;
  EXPECT_EQ(run.Listing, listing);
}

// A disk that really runs out of space: writes fail with ENOSPC rather
// than the SIGXFSZ of the file-size limit that test_record_file.cpp and
// test_file_commands.cpp use, and the overwrite question comes first. Runs
// only where a tmpfs can be mounted.
TEST_F(SaveFaultsTest, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  ExpectBothSavesFail(side_, DiskState::Full, "Device I/O error", {"BIG.KV", "BRAIN.KV", "FILLER"});
}

TEST_F(SaveFaultsTest, AReadOnlyDiskRefusesTheSaveAndKeepsTheOldFile) {
  ExpectBothSavesFail(side_, DiskState::ReadOnly, "File not found : BRAIN.KV", {"BIG.KV", "BRAIN.KV"});
}

}  // namespace
}  // namespace kivo
