// The record-file layer: bytes written, items read back, and the faults
// that must leave the target file as it was.
#include "storage/record_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/error_numbers.h"
#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

class RecordFileTest : public support::ScratchFolderTest {
 protected:
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  std::string WriteBytes(const std::string& name, const std::string& bytes) const {
    support::WriteFile(PathOf(name), bytes);
    return PathOf(name);
  }
  std::string ReadBytes(const std::string& name) const { return support::ReadFile(PathOf(name)); }
  std::vector<std::string> Listing() const { return support::Listing(folder_); }
  // All text items of a file, read while AtEnd is false.
  std::vector<std::string> TextItems(const std::string& bytes) const {
    RecordFile file;
    file.Open(WriteBytes("items.txt", bytes), FileMode::Input);
    std::vector<std::string> items;
    while (!file.AtEnd() && items.size() < 10000) items.push_back(file.ReadTextItem());
    return items;
  }
  int RaisedBy(const std::function<void()>& action) const {
    try {
      action();
    } catch (const RaisedError& error) {
      return error.Number;
    }
    return 0;
  }

};

TEST_F(RecordFileTest, RecordsAreWrittenByteForByte) {
  RecordFile file;
  file.Open(PathOf("out.dat"), FileMode::Output);
  file.WriteIntegerField(12, false);
  file.WriteIntegerField(5, true);
  file.WriteTextField("HELLO", false);
  file.WriteTextField("1", false);
  file.WriteTextField("", false);
  file.WriteTextField("0", true);
  file.WriteTextField("A,B", true);
  file.WriteIntegerField(-7, false);
  file.WriteIntegerField(0, true);
  file.EndRecord();
  file.Close();
  EXPECT_EQ(ReadBytes("out.dat"),
            "12,5\r\n"
            "\"HELLO\",\"1\",\"\",\"0\"\r\n"
            "\"A,B\"\r\n"
            "-7,0\r\n"
            "\r\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.dat"});
}

TEST_F(RecordFileTest, RecordsReadBackAsWritten) {
  RecordFile file;
  file.Open(WriteBytes("in.dat", "12,5\r\n\"HELLO\",\"1\",\"\",\"0\"\r\n\"A,B\"\r\nnext\r\n"), FileMode::Input);
  EXPECT_EQ(file.ReadIntegerItem(), 12);
  EXPECT_EQ(file.ReadIntegerItem(), 5);
  EXPECT_EQ(file.ReadTextItem(), "HELLO");
  EXPECT_EQ(file.ReadTextItem(), "1");
  EXPECT_EQ(file.ReadTextItem(), "");
  EXPECT_EQ(file.ReadTextItem(), "0");
  EXPECT_EQ(file.ReadTextItem(), "A,B");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.ReadTextItem(), "next");
  EXPECT_TRUE(file.AtEnd());
  // Past the end: empty items and 0, never an error.
  EXPECT_EQ(file.ReadTextItem(), "");
  EXPECT_EQ(file.ReadIntegerItem(), 0);
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(RecordFileTest, TextItemsFollowTheSplittingRules) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Items;
  };
  const std::vector<Case> cases = {
      {"plain, quoted and plain", "  Hello there, \"my friend\", how are you?\r\n",
       {"Hello there", "my friend", "how are you?"}},
      {"quote inside a plain item", "He said \"hi\" twice\r\n", {"He said \"hi\" twice"}},
      {"quoted then plain", "\"Yes\" she said\r\n", {"Yes", "she said"}},
      {"blanks before a comma stay", "abc  ,def\r\n", {"abc  ", "def"}},
      {"blanks only", "    \r\n", {""}},
      {"empty quoted field", "\"\",x\r\n", {"", "x"}},
      {"comma inside quotes", "\"a,b\" ,c\r\n", {"a,b", "c"}},
      {"LF inside quotes ends the item", "\"one\ntwo\"\n", {"one", "two\""}},
      {"lone CR ends the item", "a\rb\r\n", {"a", "b"}},
      {"CR CR LF gives one end", "a\r\r\nb\n", {"a", "b"}},
      {"bare LF ends lines", "x\ny\n", {"x", "y"}},
      {"no line end at the end", "last", {"last"}},
      {"trailing empty line is one more item", "a\r\n\r\n", {"a", ""}},
      {"tab is skipped before an item", "\t x,y\r\n", {"x", "y"}},
      {"D stays D in text", "1d5,Dd\r\n", {"1d5", "Dd"}},
      {"NUL bytes are ordinary", std::string("a\0b,c\r\n", 7), {std::string("a\0b", 3), "c"}},
      {"0x1A ends the data", "a,b\x1A,never\r\n", {"a", "b"}},
      {"quote closes before a CR", "\"q\"\rz\n", {"q", "z"}},
      {"unclosed quote runs to the line end", "\"abc, def\r\nx\r\n", {"abc, def", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextItems(c.Bytes), c.Items) << c.Name;
}

TEST_F(RecordFileTest, LongLinesAreCutAtTheItemLength) {
  std::string line(5000, 'x');
  line[4095] = 'y';
  line[4096] = 'z';
  auto items = TextItems(line + "\r\nend\r\n");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].size(), 4096u);
  EXPECT_EQ(items[0].back(), 'y');
  EXPECT_EQ(items[1].size(), 904u);
  EXPECT_EQ(items[1].front(), 'z');
  EXPECT_EQ(items[2], "end");

  // Exactly 4096 bytes and a line end: one item, the line end is the delimiter.
  EXPECT_EQ(TextItems(std::string(4096, 'q') + "\r\nok\r\n"), (std::vector<std::string>{std::string(4096, 'q'), "ok"}));

  // A line of megabytes is read in pieces, nothing lost.
  std::string huge(3 * 1024 * 1024 + 17, 'm');
  std::size_t total = 0;
  for (const auto& item : TextItems(huge + "\n")) total += item.size();
  EXPECT_EQ(total, huge.size());
}

TEST_F(RecordFileTest, IntegerItemsConvert) {
  struct Case {
    std::string Item;
    long long Value;
  };
  const std::vector<Case> cases = {
      {"12abc", 12},  {"abc", 0},      {"-3", -3},     {"2.5", 2},       {"3.5", 4},     {"&H1F", 31},
      {"&h1f", 31},   {"&O17", 15},    {"&B101", 5},   {"&17", 15},      {"&", 0},       {"", 0},
      {"+8", 8},      {"-", 0},        {"1E3", 1000},  {"1d2", 100},     {"-2.5", -2},   {"0.5", 0},
      {"1.5E", 2},    {"\" 42\"", 42}, {"99999", 99999}, {"-5", -5},     {"007", 7},     {".", 0},
      {"&HFFFFFFFFFFFFFFFFFFFF", 9223372036854775807LL}, {"99999999999999999999999", 9223372036854775807LL},
      {"1E999", 9223372036854775807LL}, {"-1E999", (-9223372036854775807LL - 1)}, {"1E-999", 0},
      // Large numbers that still fit are exact, up to the ends of the range.
      {"3000000000000000000", 3000000000000000000LL}, {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", (-9223372036854775807LL - 1)}, {"&H7FFFFFFFFFFFFFFF", 9223372036854775807LL},
  };
  for (const Case& c : cases) {
    RecordFile file;
    file.Open(WriteBytes("int.txt", c.Item + "\r\n"), FileMode::Input);
    EXPECT_EQ(file.ReadIntegerItem(), c.Value) << "item " << c.Item;
  }
}

TEST_F(RecordFileTest, IntegerItemsEndAtBlanksAndKeepReadingAfterQuotes) {
  RecordFile file;
  file.Open(WriteBytes("ints.txt", "12 34,\"5\"6 , 7\r\n"), FileMode::Input);
  EXPECT_EQ(file.ReadIntegerItem(), 12);
  EXPECT_EQ(file.ReadIntegerItem(), 34);
  EXPECT_EQ(file.ReadIntegerItem(), 56);
  EXPECT_EQ(file.ReadIntegerItem(), 7);
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(RecordFileTest, AtEndFollowsThePutBackByteAndTheEndMark) {
  RecordFile file;
  // The quoted item closes and its next byte is put back: not at the end.
  file.Open(WriteBytes("a.txt", "\"a\"b"), FileMode::Input);
  EXPECT_EQ(file.ReadTextItem(), "a");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.ReadTextItem(), "b");
  EXPECT_TRUE(file.AtEnd());

  // Bytes after 0x1A are never read; AtEnd once a read has met it.
  file.Open(WriteBytes("b.txt", "x\r\n\x1Ay\r\n"), FileMode::Input);
  EXPECT_EQ(file.ReadTextItem(), "x");
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.ReadTextItem(), "");
  EXPECT_TRUE(file.AtEnd());

  file.Open(WriteBytes("empty.txt", ""), FileMode::Input);
  EXPECT_TRUE(file.AtEnd());
}

TEST_F(RecordFileTest, PrintZonesAreFourteenColumns) {
  RecordFile file;
  file.Open(PathOf("zones.txt"), FileMode::Output);
  file.PrintToFile("09:30:00", LineEnding::NextZone);   // 8 bytes: 6 blanks
  file.PrintToFile("12-31-1999", LineEnding::NewLine);
  file.PrintToFile("", LineEnding::NextZone);           // empty line: 14 blanks
  file.PrintToFile("x", LineEnding::NewLine);
  file.PrintToFile("abcdefghijklmn", LineEnding::NextZone);   // 14 bytes: a whole zone more
  file.PrintToFile("abcdefghijklm", LineEnding::NextZone);    // then 13: one blank
  file.PrintToFile("a\r\nbc", LineEnding::NextZone);          // the line restarts after CR LF
  file.PrintToFile("", LineEnding::Stay);
  file.Close();
  EXPECT_EQ(ReadBytes("zones.txt"),
            "09:30:00      12-31-1999\r\n"
            "              x\r\n"
            "abcdefghijklmn              abcdefghijklm a\r\nbc            ");
}

TEST_F(RecordFileTest, AppendAddsToTheEnd) {
  WriteBytes("log.dat", "old\r\n");
  for (int i = 0; i < 2; ++i) {
    RecordFile file;
    file.Open(PathOf("log.dat"), FileMode::Append);
    file.PrintToFile("HOW ARE YOU?", LineEnding::NewLine);
    file.Close();
  }
  EXPECT_EQ(ReadBytes("log.dat"), "old\r\nHOW ARE YOU?\r\nHOW ARE YOU?\r\n");
}

TEST_F(RecordFileTest, OnlyFilesExist) {
  WriteBytes("here.kv", "x");
  fs::create_directory(PathOf("folder.kv"));
  EXPECT_TRUE(FileExists(PathOf("here.kv")));
  EXPECT_FALSE(FileExists(PathOf("missing.kv")));
  EXPECT_FALSE(FileExists(PathOf("folder.kv")));
  EXPECT_FALSE(FileExists(""));
}

TEST_F(RecordFileTest, OpenFailuresRaise53) {
  fs::create_directory(PathOf("folder.kv"));
  RecordFile file;
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("missing.kv"), FileMode::Input); }), kErrorFileNotFound);
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("folder.kv"), FileMode::Input); }), kErrorFileNotFound);
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("folder.kv"), FileMode::Output); }), kErrorFileNotFound);
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("folder.kv"), FileMode::Append); }), kErrorFileNotFound);
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("no/such/x.kv"), FileMode::Output); }), kErrorFileNotFound);
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("no/such/x.kv"), FileMode::Append); }), kErrorFileNotFound);
  EXPECT_EQ(RaisedBy([&] { file.Open("", FileMode::Output); }), kErrorFileNotFound);
  // A name longer than the file system allows, in every mode.
  for (FileMode mode : {FileMode::Input, FileMode::Output, FileMode::Append}) {
    EXPECT_EQ(RaisedBy([&] { file.Open(PathOf(std::string(300, 'L') + ".KV"), mode); }), kErrorFileNotFound);
  }
  fs::create_symlink("loop.kv", PathOf("loop.kv"));
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("loop.kv"), FileMode::Output); }), kErrorFileNotFound);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Listing(), (std::vector<std::string>{"folder.kv", "loop.kv"}));
}

// A FIFO would block the open until a writer or a reader came; a device
// never ends. Both are refused at once, for reading and for appending.
TEST_F(RecordFileTest, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(mkfifo(PathOf("fifo").c_str(), 0644), 0);
  RecordFile file;
  for (const std::string& name : {PathOf("fifo"), std::string("/dev/zero"), std::string("/dev/urandom")}) {
    EXPECT_EQ(RaisedBy([&] { file.Open(name, FileMode::Input); }), kErrorFileNotFound) << name;
    EXPECT_EQ(RaisedBy([&] { file.Open(name, FileMode::Append); }), kErrorFileNotFound) << name;
    EXPECT_EQ(RaisedBy([&] { file.Open(name, FileMode::Output); }), kErrorFileNotFound) << name;
    EXPECT_FALSE(file.IsOpen());
  }
  // With a reader waiting, the FIFO would open for appending: still refused.
  int reader = open(PathOf("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(RaisedBy([&] { file.Open(PathOf("fifo"), FileMode::Append); }), kErrorFileNotFound);
  close(reader);

  // A regular file reads as usual.
  WriteBytes("plain.txt", "one,two\r\n");
  file.Open(PathOf("plain.txt"), FileMode::Input);
  EXPECT_EQ(file.ReadTextItem(), "one");
  EXPECT_EQ(file.ReadTextItem(), "two");
}

TEST_F(RecordFileTest, OutputReplacesTheTargetOnlyAtClose) {
  WriteBytes("brain.kv", "OLD CONTENT\r\n");
  RecordFile file;
  file.Open(PathOf("brain.kv"), FileMode::Output);
  file.PrintToFile(std::string(200000, 'n'), LineEnding::NewLine);   // more than one buffer
  EXPECT_EQ(ReadBytes("brain.kv"), "OLD CONTENT\r\n");
  file.Close();
  EXPECT_EQ(ReadBytes("brain.kv"), std::string(200000, 'n') + "\r\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"brain.kv"});

  // Dropped before Close (an error report): the old file stays, no temporary.
  file.Open(PathOf("brain.kv"), FileMode::Output);
  file.PrintToFile("half", LineEnding::Stay);
  file.Discard();
  EXPECT_EQ(ReadBytes("brain.kv"), std::string(200000, 'n') + "\r\n");
  EXPECT_EQ(Listing(), std::vector<std::string>{"brain.kv"});

  // A file destroyed while open behaves the same.
  {
    RecordFile scoped;
    scoped.Open(PathOf("brain.kv"), FileMode::Output);
    scoped.PrintToFile("gone", LineEnding::NewLine);
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"brain.kv"});
}

// Runs `action` in a child process whose files may grow to `limitBytes` at
// most (as under ulimit -f: the size signal keeps its default, which would
// kill the process); returns the error number the action raised (0: none,
// -1: the child died).
int RaisedUnderSizeLimit(rlim_t limitBytes, const std::function<void()>& action) {
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    int number = 0;
    try {
      action();
    } catch (const RaisedError& error) {
      number = error.Number;
    }
    _exit(number);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A full disk is tried at three levels. Here, the file layer alone: the
// write that fails at each size of output buffer (one write, several,
// many), and a save that fits still goes through. test_file_commands.cpp
// adds what the user sees (the message, the conversation going on, a new
// name leaving no file); test_save_faults.cpp adds a real disk that runs out
// of space, where writes fail with "no space" instead of a signal.
TEST_F(RecordFileTest, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string old = "2,0\r\n\"A\",\"1\",\"\",\"1\"\r\n\"B\",\"0\",\"\",\"1\"\r\n\r\n";
  WriteBytes("brain.kv", old);
  for (std::size_t size : {10u, 70000u, 300000u}) {
    int raised = RaisedUnderSizeLimit(4096, [&] {
      RecordFile file;
      file.Open(PathOf("brain.kv"), FileMode::Output);
      file.PrintToFile(std::string(size, 'w'), LineEnding::NewLine);
      file.Close();
    });
    if (size < 4096) {
      EXPECT_EQ(raised, 0) << size;
      EXPECT_EQ(ReadBytes("brain.kv"), std::string(size, 'w') + "\r\n");
      WriteBytes("brain.kv", old);
    } else {
      EXPECT_EQ(raised, kErrorDeviceIo) << size;
      EXPECT_EQ(ReadBytes("brain.kv"), old) << size;
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"brain.kv"}) << size;
  }
}

TEST_F(RecordFileTest, AFullDiskFailsAnAppendWith57) {
  WriteBytes("COMMENTS.DAT", std::string(4000, 'c'));
  int raised = RaisedUnderSizeLimit(4096, [&] {
    RecordFile file;
    file.Open(PathOf("COMMENTS.DAT"), FileMode::Append);
    file.PrintToFile(std::string(500, 'r'), LineEnding::NewLine);
    file.Close();
  });
  EXPECT_EQ(raised, kErrorDeviceIo);
}

// Saving a new name that nobody was asked about: a file another program
// put there meanwhile is not replaced.
TEST_F(RecordFileTest, OutputThatMayNotReplaceLeavesAFileThatAppeared) {
  RecordFile file;
  file.Open(PathOf("new.kv"), FileMode::Output, Replacing::Never);
  file.PrintToFile("mine", LineEnding::Stay);
  WriteBytes("new.kv", "theirs");
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadBytes("new.kv"), "theirs");
  EXPECT_EQ(Listing(), std::vector<std::string>{"new.kv"});

  // Nothing appeared: the file is made as usual.
  file.Open(PathOf("other.kv"), FileMode::Output, Replacing::Never);
  file.PrintToFile("mine", LineEnding::Stay);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadBytes("other.kv"), "mine");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"new.kv", "other.kv"}));
}

// What ends the program in the middle of a save removes its temporary: a
// call from the program's own end, or the process exiting.
TEST_F(RecordFileTest, AnUnfinishedSaveLeavesNoTemporary) {
  WriteBytes("brain.kv", "OLD");
  RecordFile file;
  file.Open(PathOf("brain.kv"), FileMode::Output);
  file.PrintToFile("new", LineEnding::Stay);
  ASSERT_EQ(Listing().size(), 2u);
  RemoveUnfinishedTemporaryFile();
  RemoveUnfinishedTemporaryFile();   // again: nothing more happens
  EXPECT_EQ(Listing(), std::vector<std::string>{"brain.kv"});
  EXPECT_EQ(RaisedBy([&] { file.Close(); }), kErrorDeviceIo);   // that save can no longer finish
  EXPECT_EQ(ReadBytes("brain.kv"), "OLD");

  pid_t child = fork();
  if (child == 0) {
    // Never closed nor destroyed: only the exit can tidy up.
    RecordFile& unfinished = *std::make_unique<RecordFile>().release();
    unfinished.Open(PathOf("brain.kv"), FileMode::Output);
    unfinished.PrintToFile("half", LineEnding::Stay);
    if (Listing().size() != 2) std::_Exit(1);   // no temporary was made
    std::exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Listing(), std::vector<std::string>{"brain.kv"});
  EXPECT_EQ(ReadBytes("brain.kv"), "OLD");
}

TEST_F(RecordFileTest, OutputThroughALinkReplacesTheLinkedFile) {
  WriteBytes("real.kv", "old");
  fs::create_symlink("real.kv", PathOf("link.kv"));
  RecordFile file;
  file.Open(PathOf("link.kv"), FileMode::Output);
  file.PrintToFile("new", LineEnding::Stay);
  file.Close();
  EXPECT_TRUE(fs::is_symlink(PathOf("link.kv")));
  EXPECT_EQ(ReadBytes("real.kv"), "new");
}

}  // namespace
}  // namespace kivo
