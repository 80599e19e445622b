// "#LOAD", "#SAVE", "#TEXT", "#COPY" and the start-up load, run as a person
// would: through kivo --headless in a folder of its own (and, where colours
// or the indicator matter, inside the test process).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "headless_runner.h"
#include "program_session.h"
#include "shell/screens.h"
#include "shell/progress.h"
#include "storage/path_resolution.h"
#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using e2e::HeadlessRun;

const std::string kEightLines =
    "2,3\r\n"
    "\"HELLO\",\"1\",\"2|\",\"0\"\r\n"
    "\"THERE\",\"0\",\"\",\"1\"\r\n"
    "\"WHO\",\"1\",\"2|\",\"0\"\r\n"
    "\"ARE\",\"0\",\"3|\",\"0\"\r\n"
    "\"YOU\",\"0\",\"\",\"1\"\r\n";

class FileCommandsTest : public support::ScratchFolderTest {
 protected:
  // Runs the program in the test's folder; the first key ends the version page.
  HeadlessRun Run(const std::string& keys, std::vector<std::string> arguments = {}) const {
    e2e::HeadlessOptions options;
    options.Arguments = std::move(arguments);
    options.WorkingDirectory = folder_;
    HeadlessRun run = e2e::RunHeadless(" " + keys, options);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Status, 0);
    return run;
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const { support::WriteFile(folder_ / name, bytes); }
  std::string Read(const std::string& name) const { return support::ReadFile(folder_ / name); }
  std::string Body(const std::string& name) const { return support::Body(Read(name)); }
  std::vector<std::string> Listing() const { return support::Listing(folder_); }

};

TEST(NamingRule, DefaultExtensionAndUpperCase) {
  struct Case {
    const char* Typed;
    const char* Name;
  };
  for (const Case& c : {Case{"BRAIN", "BRAIN.KV"}, Case{"brain", "BRAIN.KV"}, Case{"brain.txt", "BRAIN.TXT"},
                        Case{"A.B", "A.B"}, Case{"DATA.", "DATA."}, Case{"MY.WORDS", "MY.WORDS.KV"}, Case{"", ".KV"},
                        Case{".", "."}, Case{"ab", "AB.KV"}, Case{"dir.d/x", "DIR.D/X"}, Case{"dir.d/xyzw", "DIR.D/XYZW.KV"}, Case{"x.kv", "X.KV"},
                        Case{"n\xE9", "N\xE9.KV"}}) {
    EXPECT_EQ(ApplyDefaultExtension(c.Typed), c.Name) << c.Typed;
  }
}

TEST_F(FileCommandsTest, SaveWritesTheVocabularyAndLoadBringsItBack) {
  HeadlessRun saved = Run("hello there.\rwho are you?\r#save\rbrain\r#QUIT\r");
  EXPECT_EQ(Body("BRAIN.KV"), kEightLines);
  EXPECT_EQ(saved.Row(4), " USER: ? #QUIT");   // the window was cleared after the save
  EXPECT_EQ(Listing(), std::vector<std::string>{"BRAIN.KV"});

  // Typed load, lower case, and the load at start-up, each saved again.
  Run("#load\rbrain\r#SAVE\rtyped\r#QUIT\r");
  EXPECT_EQ(Body("TYPED.KV"), kEightLines);
  Run("#save\rstarted\r#QUIT\r", {"/L:brain"});
  EXPECT_EQ(Body("STARTED.KV"), kEightLines);
}

TEST_F(FileCommandsTest, AMissingFileIsReportedWithItsName) {
  HeadlessRun typed = Run("#load\rnothere\r");   // input ends while the report waits
  EXPECT_NE(typed.Row(24).find("File not found : NOTHERE.KV"), std::string::npos) << typed.Output;

  HeadlessRun empty = Run("#load\r\r");
  EXPECT_NE(empty.Row(24).find("File not found : .KV"), std::string::npos) << empty.Output;

  // At start-up: one report, then the greeting and the prompt.
  HeadlessRun started = Run("", {"/L:missing"});
  EXPECT_NE(started.Row(24).find("File not found : MISSING.KV"), std::string::npos) << started.Output;
  HeadlessRun after = Run(" #QUIT\r", {"/L:missing"});
  EXPECT_NE(after.Row(4).find("Hi There!"), std::string::npos) << after.Output;
  EXPECT_EQ(after.Row(5), " USER: ? #QUIT");
  EXPECT_EQ(after.Row(24).find("File not found"), std::string::npos);
}

TEST_F(FileCommandsTest, APlainTextFileLoadsAsAnEmptyVocabulary) {
  Write("NOTES.TXT", "Hello there, how are you?\r\nFine.\r\n");
  HeadlessRun run = Run("hi\r#load\rnotes.txt\r#save\rout\r#QUIT\r");
  EXPECT_EQ(Body("OUT.KV"), "0,0\r\n");
  EXPECT_EQ(run.Row(24).find("not found"), std::string::npos);
}

TEST_F(FileCommandsTest, TheOverwriteQuestion) {
  Write("BRAIN.KV", "OLD FILE");
  HeadlessRun no = Run("hi\r#save\rbrain\rn#QUIT\r");
  EXPECT_EQ(Read("BRAIN.KV"), "OLD FILE");
  EXPECT_EQ(no.Row(4), "File Already Exists!");
  EXPECT_EQ(no.Row(5), "Overwrite? (Y/N) N");
  EXPECT_EQ(no.Row(6), " USER: ? #QUIT");

  Run("hi\r#save\rbrain\rx#QUIT\r");   // any key but Y is N
  EXPECT_EQ(Read("BRAIN.KV"), "OLD FILE");

  HeadlessRun yes = Run("hi\r#save\rbrain\ry#QUIT\r");
  EXPECT_EQ(Body("BRAIN.KV"), "1,0\r\n\"HI\",\"1\",\"\",\"1\"\r\n");
  EXPECT_EQ(yes.Row(4), " USER: ? #QUIT");
  EXPECT_EQ(Listing(), std::vector<std::string>{"BRAIN.KV"});
}

TEST_F(FileCommandsTest, ImportLearnsItemsAsTypedLinesWithoutReplies) {
  Write("notes.txt", "\r\n\"Hello, friend\" said Tom\r\nYes, I think so.\r\n\r\nHow are you?\r\n");
  HeadlessRun imported = Run("#text\rnotes.txt\r#save\rimported\r#QUIT\r");
  EXPECT_EQ(imported.Row(4), " USER: ? #QUIT");
  // The same items typed one per line teach the same vocabulary.
  Run("Hello, friend\rsaid Tom\rYes\rI think so.\rHow are you?\r#save\rtyped\r#QUIT\r");
  EXPECT_EQ(Body("IMPORTED.KV"), Body("TYPED.KV"));
  EXPECT_EQ(Body("IMPORTED.KV").substr(0, 5), "8,3\r\n");

  // "#" items are words; the program goes on. The name is found whatever
  // its case, and shown as typed.
  Write("Cmds.txt", "#QUIT now\r\n#save\r\n");
  Run("#text\rcmds.TXT\r#save\rcmds\r#QUIT\r");
  EXPECT_NE(Read("CMDS.KV").find("\"#QUIT\""), std::string::npos);
  EXPECT_NE(Read("CMDS.KV").find("\"#SAVE\""), std::string::npos);
  HeadlessRun missing = Run("#text\rnone.txt\r");
  EXPECT_NE(missing.Row(24).find("File not found : none.txt"), std::string::npos) << missing.Output;

  // An empty file ends the import at once.
  Write("empty.txt", "");
  HeadlessRun empty = Run("#text\rempty.txt\r#QUIT\r");
  EXPECT_EQ(empty.Row(4), " USER: ? #QUIT");
}

// A UTF-8 text is learned as the characters it shows, mapped to code page
// 437 as typed ones are; any other file byte for byte, as it always was.
TEST_F(FileCommandsTest, ImportReadsAUtf8TextAsItsCharacters) {
  struct Case {
    const char* What;
    std::string Bytes;
    std::vector<std::string> Words;   // as saved: code page 437 bytes
  };
  const Case cases[] = {
      {"UTF-8", "caf\xC3\xA9 na\xC3\xAFve\r\n", {"CAF\x82", "NA\x8BVE"}},
      {"code page 437", "caf\x82 na\x8Bve\r\n", {"CAF\x82", "NA\x8BVE"}},
      {"UTF-8 with one invalid byte", "caf\xC3\xA9 \xFF na\xC3\xAFve\r\n",
       {"CAF\xC3\xA9", "\xFF", "NA\xC3\xAFVE"}},
  };
  for (const Case& c : cases) {
    Write("text.txt", c.Bytes);
    fs::remove(PathOf("WORDS.KV"));
    Run("#text\rtext.txt\r#save\rwords\r#QUIT\r");
    const std::string saved = Read("WORDS.KV");
    for (const std::string& word : c.Words) {
      EXPECT_NE(saved.find("\"" + word + "\","), std::string::npos) << c.What << ": " << word << " in\n" << saved;
    }
  }
  // A character without a glyph is left out and ends no sentence: one
  // statement of four words, no question.
  Write("text.txt", "Price is 5\xE2\x82\xAC today. \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\r\n");
  HeadlessRun counted = Run("#text\rtext.txt\r##\r");
  EXPECT_NE(counted.Output.find(CentreText("Words          : 4")), std::string::npos) << counted.Output;
  EXPECT_NE(counted.Output.find(CentreText("Question Words : 0")), std::string::npos) << counted.Output;
  // #LIST shows the learned words with their glyphs.
  Write("text.txt", "caf\xC3\xA9 na\xC3\xAFve\r\n");
  HeadlessRun listed = Run("#text\rtext.txt\r#list\r");
  EXPECT_NE(listed.Output.find("CAF\u00E9"), std::string::npos) << listed.Output;
  EXPECT_NE(listed.Output.find("NA\u00EFVE"), std::string::npos) << listed.Output;
}

// Words the file format cannot hold as they are still give a file that
// loads back row for row, and saves again to the same bytes.
TEST_F(FileCommandsTest, QuotedAndOverlongWordsSaveLoadAndSaveAgainAlike) {
  Write("words.txt", "he said \"hi\" there\r\n" + std::string(5000, 'w') + "\r\n");
  Run("#text\rwords.txt\r#save\rfirst\r#QUIT\r");
  Run("#load\rfirst\r#save\rsecond\r#QUIT\r");
  const std::string first = Body("FIRST.KV");
  EXPECT_EQ(first, Body("SECOND.KV"));
  // HE SAID 'HI' THERE, then the item's first 4,096 letters (cut to 4,095)
  // and its last 904: six rows, six records.
  EXPECT_EQ(first.substr(0, 5), "6,0\r\n");
  EXPECT_NE(first.find("\"'HI'\",\"0\",\"4|\",\"0\""), std::string::npos) << first.substr(0, 200);
  EXPECT_NE(first.find("\"" + std::string(4095, 'W') + "\""), std::string::npos);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 7);
}

TEST_F(FileCommandsTest, CopyAppendsTheLastReply) {
  Run("#copy\r#QUIT\r");
  EXPECT_EQ(Read("COMMENTS.DAT"), "\r\n");
  HeadlessRun twice = Run("how are you?\r#copy\r#copy\r#QUIT\r");
  EXPECT_EQ(Read("COMMENTS.DAT"), "\r\nHOW ARE YOU?\r\nHOW ARE YOU?\r\n");
  EXPECT_EQ(twice.Row(6), " KIVO: HOW ARE YOU?");
  EXPECT_EQ(twice.Row(7), " USER: ? #QUIT");   // no trace of the two commands
}

TEST_F(FileCommandsTest, LowerAndMixedCaseFilesAndFoldersAreFound) {
  fs::create_directory(PathOf("brains"));
  Write("brains/brain.kv", kEightLines + "\r\n12:00:00      01-01-2000\r\n");
  Write("Notes.txt", "Hello there.\r\n");
  Write("comments.dat", "OLD\r\n");

  Write("Started.Kv", kEightLines);

  // Loaded typed, at start-up and by a mixed-case name, each saved into
  // the lower-case folder under the rule's name.
  Run("#load\rbrains/brain\r#save\rbrains/typed\r#QUIT\r");
  Run("#save\rBrains/started\r#QUIT\r", {"/L:started"});
  Run("#load\rBRAINS/Brain.KV\r#save\rbrains/mixed\r#QUIT\r");
  for (const char* saved : {"brains/TYPED.KV", "brains/STARTED.KV", "brains/MIXED.KV"}) {
    EXPECT_EQ(Body(saved), kEightLines) << saved;
  }

  // The lower-case file is the one asked about and replaced.
  HeadlessRun replaced = Run("hi\r#save\rbrains/brain\ry#QUIT\r");
  EXPECT_EQ(replaced.Row(4), " USER: ? #QUIT");   // "y" answered the question
  EXPECT_EQ(Body("brains/brain.kv"), "1,0\r\n\"HI\",\"1\",\"\",\"1\"\r\n");

  Run("#text\rNOTES.TXT\r#save\rimported\r#QUIT\r");
  EXPECT_EQ(Body("IMPORTED.KV").substr(0, 5), "2,0\r\n");
  Run("hi\r#copy\r#QUIT\r");
  EXPECT_EQ(Read("comments.dat"), "OLD\r\nHI.\r\n");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"IMPORTED.KV", "Notes.txt", "Started.Kv", "brains", "comments.dat"}));

  // Messages show the name as the rule makes it.
  HeadlessRun missing = Run("#load\rbrains/nothere\r");
  EXPECT_NE(missing.Row(24).find("File not found : BRAINS/NOTHERE.KV"), std::string::npos) << missing.Output;
}

TEST_F(FileCommandsTest, RefusedSaveNamesReportError53WithTheName) {
  fs::create_directory(PathOf("FOLDER.KV"));
  fs::create_symlink("LOOP.KV", PathOf("LOOP.KV"));
  struct Case {
    const char* Typed;
    const char* Shown;
  };
  for (const Case& c : {Case{"folder", "FOLDER.KV"}, Case{"nodir/brain", "NODIR/BRAIN.KV"}, Case{"loop", "LOOP.KV"}}) {
    HeadlessRun run = Run("hi\r#save\r" + std::string(c.Typed) + "\r");
    EXPECT_NE(run.Row(24).find(std::string("File not found : ") + c.Shown), std::string::npos) << c.Typed << run.Output;
  }
  // A name too long for the file system is refused as it is opened (the
  // message is longer than the notice box), not as a failed write.
  HeadlessRun longName = Run("hi\r#save\r" + std::string(300, 'L') + "\r");
  EXPECT_EQ(longName.Output.find("Device I/O error"), std::string::npos) << longName.Output;
  EXPECT_TRUE(fs::is_directory(PathOf("FOLDER.KV")));
  EXPECT_TRUE(fs::is_symlink(PathOf("LOOP.KV")));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"FOLDER.KV", "LOOP.KV"}));
}

TEST_F(FileCommandsTest, ASaveOntoADanglingLinkCreatesItsTargetAndKeepsTheLink) {
  fs::create_directory(PathOf("store"));
  fs::create_symlink("store/real.kv", PathOf("BRAIN.KV"));
  HeadlessRun run = Run("hi\r#save\rbrain\r#QUIT\r");
  EXPECT_EQ(run.Row(4), " USER: ? #QUIT");   // nobody was asked
  EXPECT_TRUE(fs::is_symlink(PathOf("BRAIN.KV")));
  EXPECT_EQ(Body("store/real.kv"), "1,0\r\n\"HI\",\"1\",\"\",\"1\"\r\n");

  // Through the link, now that its target is there: the question, then the target replaced.
  Run("hello\r#save\rbrain\ry#QUIT\r");
  EXPECT_TRUE(fs::is_symlink(PathOf("BRAIN.KV")));
  EXPECT_EQ(Body("store/real.kv"), "1,0\r\n\"HELLO\",\"1\",\"\",\"1\"\r\n");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BRAIN.KV", "store"}));
}

// What is not a regular file is refused at once, whichever command names it.
TEST_F(FileCommandsTest, OnlyRegularFilesAreOpened) {
  struct Kind {
    const char* What;
    std::function<void(const fs::path&)> Make;
  };
  const std::vector<Kind> kinds = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"/dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"/dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  struct Command {
    std::string Keys;
    std::vector<std::string> Arguments;
    const char* Name;
  };
  const std::vector<Command> commands = {
      {"#load\rthing\r", {}, "THING.KV"},
      {"", {"/L:thing"}, "THING.KV"},
      {"#text\rthing.kv\r", {}, "thing.kv"},
      {"#copy\r", {}, "COMMENTS.DAT"},
  };
  for (const Kind& kind : kinds) {
    for (const Command& command : commands) {
      const std::string name = command.Name == std::string("COMMENTS.DAT") ? "COMMENTS.DAT" : "THING.KV";
      kind.Make(PathOf(name));
      e2e::HeadlessOptions options;
      options.Arguments = command.Arguments;
      options.WorkingDirectory = folder_;
      options.TimeoutSeconds = 20;   // a blocking open would hang for good
      HeadlessRun run = e2e::RunHeadless(" " + command.Keys, options);
      EXPECT_FALSE(run.TimedOut) << kind.What << " " << command.Name;
      EXPECT_NE(run.Row(24).find(std::string("File not found : ") + command.Name), std::string::npos)
          << kind.What << " " << command.Name << run.Output;
      fs::remove(PathOf(name));
    }
  }
}

// How a restricted run is limited: a largest file size (as under ulimit -f,
// the size signal left at its default), or a user without rights to the
// folder (when the tests run as root, whom permission bits do not stop).
struct Restriction {
  rlim_t FileSizeLimit = RLIM_INFINITY;
  bool AsUnprivilegedUser = false;
};

// Runs kivo --headless in `folder` under the restriction; returns the screen
// it printed.
std::string RunRestricted(const fs::path& folder, const std::string& keys, const std::string& argument,
                          Restriction restriction) {
  fs::path side = support::MakeScratchFolder("kivo_limit");
  std::ofstream(side / "keys", std::ios::binary) << keys;
  // The unprivileged user may not be able to reach the build folder (a
  // checkout inside a private folder), so it runs a copy from here.
  const fs::path program = side / "kivo";
  if (restriction.AsUnprivilegedUser) {
    fs::copy_file(KIVO_BINARY, program);
    fs::permissions(side, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  pid_t child = fork();
  if (child == 0) {
    e2e::RedirectChild(folder, side / "keys", side / "screen");
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit{restriction.FileSizeLimit, restriction.FileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (restriction.AsUnprivilegedUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    e2e::ExecHeadlessKivo(argument, restriction.AsUnprivilegedUser ? program.c_str() : KIVO_BINARY);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  std::ifstream in(side / "screen", std::ios::binary);
  std::string screen{std::istreambuf_iterator<char>(in), {}};
  support::RemoveScratchFolder(side);
  return screen;
}

std::string RunWithFileSizeLimit(const fs::path& folder, const std::string& keys, const std::string& argument,
                                 rlim_t limitBytes) {
  return RunRestricted(folder, keys, argument, Restriction{limitBytes, false});
}

TEST_F(FileCommandsTest, AReadOnlyFolderOrFileRefusesTheSave) {
  const Restriction unprivileged{RLIM_INFINITY, true};
  Write("BRAIN.KV", "OLD FILE");
  Write("LOCKED.KV", "LOCKED");
  fs::permissions(PathOf("LOCKED.KV"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // A folder open to everyone, but a file that may not be written.
  fs::permissions(folder_, fs::perms::all);
  std::string screen = RunRestricted(folder_, " hi\r#save\rlocked\ry", "", unprivileged);
  EXPECT_NE(screen.find("File not found : LOCKED.KV"), std::string::npos) << screen;
  EXPECT_EQ(Read("LOCKED.KV"), "LOCKED");

  // A folder that may only be read.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  screen = RunRestricted(folder_, " hi\r#save\rbrain\ry", "", unprivileged);
  EXPECT_NE(screen.find("File not found : BRAIN.KV"), std::string::npos) << screen;
  EXPECT_EQ(Read("BRAIN.KV"), "OLD FILE");
  screen = RunRestricted(folder_, " hi\r#copy\r", "", unprivileged);
  EXPECT_NE(screen.find("File not found : COMMENTS.DAT"), std::string::npos) << screen;
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BRAIN.KV", "LOCKED.KV"}));
}

// The full disk as the user meets it, by a file-size limit that runs
// everywhere: the message on the screen, the old file kept, no file for a
// new name, and the response log. The file layer's buffer sizes are tried
// in test_record_file.cpp, a disk that really runs out of space in
// test_save_faults.cpp.
TEST_F(FileCommandsTest, AFullDiskKeepsTheOldFile) {
  // A vocabulary larger than the limit, loaded at start-up.
  Write("BIG.KV", "2,0\r\n\"" + std::string(3000, 'A') + "\",\"1\",\"\",\"1\"\r\n\"" + std::string(3000, 'B') +
                      "\",\"1\",\"\",\"1\"\r\n");
  const std::string old = "1,0\r\n\"OLD\",\"1\",\"\",\"1\"\r\n\r\n12:00:00      01-01-2000\r\n";
  Write("BRAIN.KV", old);
  std::string screen = RunWithFileSizeLimit(folder_, " #save\rbrain\ry", "/L:BIG", 4096);
  EXPECT_NE(screen.find("Device I/O error"), std::string::npos) << screen;
  EXPECT_EQ(Read("BRAIN.KV"), old);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BIG.KV", "BRAIN.KV"}));

  // A new name: no file appears at all.
  screen = RunWithFileSizeLimit(folder_, " #save\rnew\r", "/L:BIG", 4096);
  EXPECT_NE(screen.find("Device I/O error"), std::string::npos) << screen;
  EXPECT_EQ(Listing(), (std::vector<std::string>{"BIG.KV", "BRAIN.KV"}));

  // The response log cannot grow either.
  Write("COMMENTS.DAT", std::string(4095, 'c'));
  screen = RunWithFileSizeLimit(folder_, " hello\r#copy\r", "", 4096);
  EXPECT_NE(screen.find("Device I/O error"), std::string::npos) << screen;
}

TEST_F(FileCommandsTest, HostileHeadersLeaveTheVocabularyAlone) {
  for (const char* header : {"99999,0", "-5,0", "0,501"}) {
    Write("HOSTILE.KV", std::string(header) + "\r\n\"X\",\"1\",\"\",\"1\"\r\n");
    HeadlessRun report = Run("hi\r#load\rhostile\r");
    EXPECT_NE(report.Row(24).find("Subscript out of range"), std::string::npos) << header << report.Output;
    Run("hi\r#load\rhostile\r #save\rafter\r#QUIT\r");
    EXPECT_EQ(Body("AFTER.KV"), "1,0\r\n\"HI\",\"1\",\"\",\"1\"\r\n") << header;
    fs::remove(PathOf("AFTER.KV"));
  }
}

TEST_F(FileCommandsTest, HostileFilesLoadAndTheConversationGoesOn) {
  const std::vector<std::string> files = {
      "3,0\r\n\"A\",\"1\",\"0|\",\"1\"\r\n\"B\",\"1\",\"99999|\",\"0\"\r\n\"C\",\"1\",\"abc|\",\"0\"\r\n",
      "3,1\r\n\"A\",\"1\",\"2\",\"0\"\r\n\"B\",\"1\",\"|||\",\"0\"\r\n\"C\",\"1\",\"-1|\",\"0\"\r\n\"Q\",\"1\",\"5|\",\"0\"\r\n",
      "5,5\r\n\"A\",\"1\",\"1|\"",                                       // truncated
      std::string("2,0\r\n\"A\0\",\"1\",\"2|\",\"0\"\x1A\"B\",\"1\",\"1|\",\"1\"\r\n", 41),   // NUL, 0x1A
      std::string(3 * 1024 * 1024, '"') + "\r\n",                        // nothing but quotes
      "2,0\r\n" + std::string(2 * 1024 * 1024, 'W') + ",\"1\",\"1|2|\",\"1\"\r\n",   // a line of megabytes
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    Write("HOSTILE.KV", files[i]);
    HeadlessRun run = Run("\r\r\r\r\r\r#QUIT\r", {"/L:HOSTILE"});
    EXPECT_FALSE(run.TimedOut) << "file " << i;
    EXPECT_EQ(run.Status, 0) << "file " << i;
  }
}

// Inside the test process: colours and the progress indicator.
class FileCommandsSessionTest : public FileCommandsTest {
 protected:
  void SetUp() override {
    FileCommandsTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    FileCommandsTest::TearDown();
  }
  fs::path previous_;
};

TEST_F(FileCommandsSessionTest, TheQuestionIsLightRedAndTheIndicatorTurnsAcrossCommands) {
  Write("BRAIN.KV", "1,0\r\n\"HI\",\"1\",\"\",\"1\"\r\n");
  e2e::ProgramSession session;
  session.State.Files.Pace.PauseCount = 0;   // no pacing needed here
  session.Type("#save\rbrain\rn");
  session.RunUntilOutOfKeys();
  Page page = Screen().CopyVisiblePage();
  EXPECT_EQ(e2e::ProgramSession::RowText(page, 4), "File Already Exists!");
  EXPECT_EQ(e2e::ProgramSession::RowText(page, 5), "Overwrite? (Y/N) N");
  EXPECT_EQ(page.At(4, 1).Foreground, 12);
  EXPECT_EQ(page.At(5, 18).Foreground, 12);
  EXPECT_EQ(page.At(4, 1).Background, session.State.Style.BackColour);
  EXPECT_EQ(session.State.Files.ProgressPhase, 1);

  // Y: the one row saved turns the indicator once, from its first phase.
  session.Type("hi\r#save\rbrain\ry");
  session.RunUntilOutOfKeys();
  EXPECT_EQ(session.State.Files.ProgressPhase, 2);
  session.Type("#load\rbrain\r");
  session.RunUntilOutOfKeys();
  EXPECT_EQ(session.State.Files.ProgressPhase, 3);

  // Each step draws the phase's character at row 24, column 45.
  SetNoticeWindow();
  std::string drawn;
  for (int step = 0; step < 5; ++step) {
    ProgressSpinner(session.State.Files);
    drawn += static_cast<char>(Screen().CopyVisiblePage().At(24, 45).Glyph);
  }
  EXPECT_EQ(drawn, "-\\|/-");
  EXPECT_EQ(session.State.Files.ProgressPhase, 4);
  EXPECT_EQ(session.State.Files.Handling, ErrorHandling::General);
}

}  // namespace
}  // namespace kivo
