// The whole program: start-up, the command line, the conversation loop and
// the headless front-end, mostly through `kivo --headless`.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/program_end.h"
#include "engine/reply.h"
#include "engine/startup.h"
#include "shell/progress.h"
#include "shell/screens.h"
#include "tests/headless_runner.h"
#include "tests/program_session.h"
#include "tests/support.h"

namespace kivo {
namespace {

using e2e::HeadlessRun;
using e2e::ProgramSession;
using e2e::RunHeadless;

using support::kGreeting;
using support::ScreenFixture;

TEST(StartUp, ShowsTheVersionPageFirstAndTheGreetingAfterOneKey) {
  HeadlessRun waiting = RunHeadless("");
  EXPECT_EQ(waiting.Status, 0);
  EXPECT_EQ(waiting.Lines, ScreenFixture("version_page.txt"));

  // The key that ends the version page is not part of the first line.
  HeadlessRun after = RunHeadless("xhi");
  EXPECT_EQ(after.Status, 0);
  ASSERT_EQ(after.Lines.size(), 25u);
  EXPECT_EQ(after.Row(4), kGreeting);
  EXPECT_EQ(after.Row(5), " USER: ? hi");
  for (int row = 6; row <= 22; ++row) EXPECT_EQ(after.Row(row), "") << row;
}

TEST(Conversation, LearnsAndAnswersTypedLines) {
  HeadlessRun run = RunHeadless("x\rhello\rare you?\r");
  EXPECT_EQ(run.Status, 0);
  std::vector<std::string> expected = {
      kGreeting,
      " USER: ?",
      " KIVO: I have no words in my vocabulary yet!",
      " USER: ? hello",
      " KIVO: HELLO.",
      " USER: ? are you?",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(run.Row(4 + static_cast<int>(i)), expected[i]);
  // The only question learned is ARE YOU, and a reply comes from one of the two tables.
  std::string reply = run.Row(10);
  EXPECT_TRUE(reply == " KIVO: ARE YOU?" || reply == " KIVO: HELLO.") << reply;
  EXPECT_EQ(run.Row(11), " USER: ?");
}

TEST(Conversation, TurnDetailsInProcess) {
  ProgramSession session;
  session.Say("");   // nothing known: the no-words reply, nothing learned
  EXPECT_EQ(session.State.Turn.LastReply, kNoWordsReply);
  EXPECT_EQ(session.State.Vocabulary.WordTable.Count(), 0);

  // Only a-z are upper-cased; every other byte is kept.
  session.Say("caf\x82 na\xefve");
  ASSERT_EQ(session.State.Vocabulary.WordTable.Count(), 2);
  EXPECT_EQ(session.State.Vocabulary.WordTable.Row(1).Word, "CAF\x82");
  EXPECT_EQ(session.State.Vocabulary.WordTable.Row(2).Word, "NA\xEFVE");
  EXPECT_EQ(Screen().CopyPage(1).At(8, 2).Foreground, 14);   // the reply in the program's colour

  // An empty line with words known is answered from them and teaches nothing.
  session.Say("");
  EXPECT_EQ(session.State.Vocabulary.WordTable.Count(), 2);
  EXPECT_NE(session.State.Turn.LastReply, kNoWordsReply);
  EXPECT_EQ(session.State.Files.FileName, "");
}

TEST(Conversation, CommandsAreUpperCasedBeforeDispatch) {
  HeadlessRun run = RunHeadless("xhello\r#cls\r");
  EXPECT_EQ(run.Row(4), " USER: ?");
  for (int row = 5; row <= 22; ++row) EXPECT_EQ(run.Row(row), "") << row;
}

TEST(Conversation, ClearsTheScreenFirstWhenTheCursorIsBelowRow22) {
  ProgramSession session;
  session.Say("hello");
  // Leave the cursor in the notice box, as an import's no-words reply can.
  SetNoticeWindow();
  Screen().MoveCursor(25, 10);
  session.Type("typed");
  session.Turn();
  EXPECT_TRUE(session.KeysLeft());   // nothing was read in that turn
  EXPECT_EQ(ProgramSession::VisibleRow(4), "");
  EXPECT_EQ(ProgramSession::VisibleRow(24), support::Framed(CentreText(kNoticeLine)));
  EXPECT_EQ(Screen().CursorRow(), 4);
  EXPECT_EQ(Screen().WindowTop(), 4);
  EXPECT_EQ(Screen().WindowBottom(), 22);
}

TEST(Conversation, ALongConversationScrollsInsideTheWindow) {
  std::string keys = "x";
  for (int i = 0; i < 30; ++i) keys += "line number " + std::to_string(i) + "\r";
  HeadlessRun run = RunHeadless(keys);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Row(22), " USER: ?");
  EXPECT_EQ(run.Row(21).rfind(" KIVO: ", 0), 0u);
  EXPECT_EQ(run.Row(20), " USER: ? line number 29");
  EXPECT_EQ(run.Row(23), ScreenFixture("version_page.txt")[22]);   // the notice box is intact
}

TEST(CommandLine, ScansLoadAndPagesOnDemandOptions) {
  struct Case {
    const char* Line;
    const char* FileName;
    bool OnDemand;
  } cases[] = {
      {"", "", false},
      {"/L:WORDS.KV", "WORDS.KV", false},
      {"/l:words.kv", "", false},
      {"/L:WORDS.KV /A", "WORDS.KV", false},
      {"/L:WORDS.KV/A", "WORDS.KV", true},
      {"/A /L:WORDS.KV", "WORDS.KV", true},
      {"/A", "", true},
      {"/a", "", false},
      {"/L: WORDS.KV", "", false},
      {"/L:", "", false},
      {"junk /L:X/B /A", "X", false},
      {"x/Ay", "", true},
      {"/L:A/L:B", "A", false},
  };
  for (const Case& c : cases) {
    FileSession files;
    ScreenStyle style;
    ScanCommandLine(c.Line, files, style);
    EXPECT_EQ(files.FileName, c.FileName) << c.Line;
    EXPECT_EQ(style.PagesOnDemand, c.OnDemand) << c.Line;
  }
}

// What the calibration is for: the pause between two saved records lasts
// about three hundredths of a second, however fast the machine. The pause
// may come out shorter by one count, a ten-thousandth of the measured time;
// the upper bound leaves room for a busy machine.
TEST(CommandLine, CalibrationPacesEachRecordToAboutThreeHundredthsOfASecond) {
  const Pacing pace = CalibrateSpeed();
  if (pace.PauseCount == 0) GTEST_SKIP() << "no measurable time: no pause";
  EXPECT_LE(pace.PauseCount, 2147483647);
  const auto start = std::chrono::steady_clock::now();
  PacingPause(pace);
  const std::chrono::duration<double> paused = std::chrono::steady_clock::now() - start;
  EXPECT_GE(paused.count(), 0.029);
  EXPECT_LT(paused.count(), 1.0);
}

TEST(CommandLine, PagesOnDemandShowsTheConversationOnPageTwo) {
  HeadlessRun help = RunHeadless("x#?\r", {"/A"});
  EXPECT_EQ(help.Row(15), std::string(20, ' ') + "#NEW........Start again");

  HeadlessRun talk = RunHeadless("xhello\r#?\rq#VER\rq", {"/A"});
  EXPECT_EQ(talk.Row(4), kGreeting);
  EXPECT_EQ(talk.Row(6), " KIVO: HELLO.");
  EXPECT_EQ(talk.Row(7), " USER: ?");
  EXPECT_EQ(talk.Row(8), "");
}

TEST(CommandLine, HelpAndVersionPrintAndExit) {
  HeadlessRun help = RunHeadless("", {"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_NE(help.Output.find("Usage: kivo"), std::string::npos);
  EXPECT_NE(help.Output.find("/L:FILE"), std::string::npos);
  HeadlessRun version = RunHeadless("", {"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Output, "kivo 2.4\n");
}

TEST(CommandLine, AMissingStartUpFileIsReportedOnceThenTheGreetingFollows) {
  std::filesystem::path dir = support::MakeScratchFolder("kivo_missing");
  e2e::HeadlessOptions options;
  options.Arguments = {"/L:NOSUCH"};
  options.WorkingDirectory = dir;
  HeadlessRun reported = RunHeadless("x", options);
  EXPECT_EQ(reported.Row(24), "\xE2\x95\x91" + CentreText("File not found : NOSUCH.KV") +
                                  std::string(78 - CentreText("File not found : NOSUCH.KV").size(), ' ') +
                                  "\xE2\x95\x91");
  HeadlessRun after = RunHeadless("xk", options);
  EXPECT_EQ(after.Row(4), kGreeting);
  EXPECT_EQ(after.Row(5), " USER: ?");
  support::RemoveScratchFolder(dir);
}

TEST(Quit, EndsWithStatusZeroAndIgnoresLaterKeys) {
  HeadlessRun run = RunHeadless("xhello\r#QUIT\rmore keys\r#ERROR 5\r");
  EXPECT_EQ(run.Status, 0);
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.Row(5), " USER: ? hello");
  EXPECT_EQ(run.Row(7), " USER: ? #QUIT");
  EXPECT_EQ(run.Row(8), "");

  ProgramSession session;
  session.Type("#quite\r");
  EXPECT_THROW(session.Turn(), ProgramEnd);
  EXPECT_EQ(Screen().WindowTop(), 1);
  EXPECT_EQ(Screen().WindowBottom(), 25);
  EXPECT_EQ(Screen().Foreground(), 7);
  EXPECT_EQ(Screen().Background(), 0);
}

TEST(BadInput, NeverCrashesNorHangs) {
  std::string everyByte;
  for (int i = 0; i < 3; ++i)
    for (int b = 1; b < 256; ++b)
      if (b != 255) everyByte += static_cast<char>(b);
  std::string typedAhead;
  for (int i = 0; i < 2000; ++i) typedAhead += "word" + std::to_string(i % 37) + " and more.\r";
  struct Case {
    const char* Name;
    std::string Keys;
  } cases[] = {
      {"a line of 20000 characters", "x" + std::string(20000, 'a') + "\r\r"},
      {"every byte value", "x" + everyByte + "\r" + everyByte},
      {"extended keys", std::string("xab\xFFH\xFFP\xFFK\xFFMc\xFFS\xFFk\xFF;\r") + "\xFF"},
      {"thousands of lines typed ahead", "x" + typedAhead},
      {"commands with trailing junk", "x#LISTING junk\r#VERSION\rk#?HELP\rk###\r#CLSX\r#NEWS\r"},
      {"a lone hash and near misses", "x#\r# CLS\r#COLOR\r#HELP\r#ERRO\r"},
  };
  for (const Case& c : cases) {
    HeadlessRun run = RunHeadless(c.Keys);
    EXPECT_FALSE(run.TimedOut) << c.Name;
    EXPECT_EQ(run.Status, 0) << c.Name;
    EXPECT_EQ(run.Lines.size(), 25u) << c.Name;
  }
}

}  // namespace
}  // namespace kivo
