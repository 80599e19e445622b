// The host: how end signals add up, and that every end, also a forced one,
// keeps the words typed before it in exactly one recovery file.
#include "frontends/program_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/program_end.h"
#include "support.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using Step = EndRequests::Step;
using std::chrono::milliseconds;

// The table fixes the rule: a second hangup is never an insistence, and a second interrupt or TERM
// insists only once at least a second has passed since the first signal (1000 ms insists, 999 ms
// does not); a TERM 1 ms after a hangup counts as the same request.
TEST(EndRequestsTest, RepeatsAndHangupsAreOneRequestOnlyALateInterruptOrTermInsists) {
  struct Case {
    const char* What;
    int First, Second;
    milliseconds After;
    Step Expected;
  };
  const Case cases[] = {
      {"a closed terminal's two hangups", SIGHUP, SIGHUP, milliseconds(0), Step::Ignore},
      {"hangups far apart", SIGHUP, SIGHUP, milliseconds(5000), Step::Ignore},
      {"a session manager's TERM after the hangup", SIGHUP, SIGTERM, milliseconds(1), Step::Ignore},
      {"a hangup after TERM", SIGTERM, SIGHUP, milliseconds(3000), Step::Ignore},
      {"Ctrl+C pressed twice at once", SIGINT, SIGINT, milliseconds(200), Step::Ignore},
      {"Ctrl+C, then again a second later", SIGINT, SIGINT, milliseconds(1000), Step::Insist},
      {"TERM twice within the second", SIGTERM, SIGTERM, milliseconds(999), Step::Ignore},
      {"TERM, then Ctrl+C later", SIGTERM, SIGINT, milliseconds(1500), Step::Insist},
      {"a hangup, then TERM later", SIGHUP, SIGTERM, milliseconds(2000), Step::Insist},
  };
  // Each case starts from a fresh EndRequests and passes explicit time points, so the gap between
  // the two signals is exact instead of depending on a sleep.
  for (const Case& c : cases) {
    EndRequests requests;
    const auto start = EndRequests::Clock::now();
    EXPECT_EQ(requests.Take(c.First, start), Step::End) << c.What;
    EXPECT_EQ(requests.Take(c.Second, start + c.After), c.Expected) << c.What;
    // The first signal is kept whatever the second one does; the bunch test below expects the exit
    // status to come from it.
    EXPECT_EQ(requests.First(), c.First) << c.What;
  }
}

// A front-end without a screen that types the given keys, one per key
// wait, then does what `whenDone` says: waits for Wake (as the headless
// front-end waits for input), or never returns (a program that does not
// notice its end).
class ScriptedFrontend final : public Frontend {
 public:
  // WaitForWake blocks the key wait until Wake is called, Hang never returns, and EndOfInput
  // throws ProgramEnd{0} so the run ends with status 0.
  enum class WhenDone { WaitForWake, Hang, EndOfInput };
  ScriptedFrontend(std::deque<std::string> keys, WhenDone whenDone, std::function<void()> atEnd)
      : keys_(std::move(keys)), whenDone_(whenDone), atEnd_(std::move(atEnd)) {}

  void PageChanged() override {}
  void RingBell() override {}
  // The flag is set under the same mutex the waiting Refill holds, so a Wake that comes before the
  // wait starts is still seen by the wait's predicate.
  void Wake() override {
    std::lock_guard lock(mutex_);
    woken_ = true;
    wake_.notify_all();
  }
  // The front-end runs no loop of its own; keys come only through Refill, so it just waits until
  // the host stops.
  void RunLoop(ProgramHost& host) override { host.WaitUntilStopping(); }
  ConversationEvents* Listener() override { return Events; }
  ConversationEvents* Events = nullptr;
  // Each call hands over at most one key, so the program meets every key at its own key wait; once
  // the keys run out, the callback runs and the WhenDone branch decides what happens next.
  PasteFeeder::Refill Refill() override {
    return [this](PasteFeeder& feeder) {
      if (!keys_.empty()) {
        feeder.AddKey(keys_.front());
        keys_.pop_front();
        return;
      }
      // std::exchange empties atEnd_ before calling it, so the callback fires only on the first
      // call after the keys run out, even if Refill is called again.
      if (atEnd_) std::exchange(atEnd_, nullptr)();
      if (whenDone_ == WhenDone::EndOfInput) throw ProgramEnd{0};
      if (whenDone_ == WhenDone::Hang) {
        // The program's thread stays stuck here for good, so only the host can end the process.
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
      }
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return woken_; });
    };
  }

 private:
  std::deque<std::string> keys_;
  WhenDone whenDone_;
  std::function<void()> atEnd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

// Enter past the version page, then a line typed key by key.
std::deque<std::string> TypedLine(const std::string& line) {
  // TypedLine("hi") gives "\r", "h", "i", "\r": the first Enter ends the version page and the last
  // one ends the line.
  std::deque<std::string> keys{"\r"};
  for (char c : line) keys.emplace_back(1, c);
  keys.emplace_back("\r");
  return keys;
}

// Sends `signal` to the process (not to the program's thread, which takes none).
void SendSignals(std::vector<std::pair<int, milliseconds>> signals) {
  for (auto [signal, pause] : signals) {
    std::this_thread::sleep_for(pause);
    // kill sends the signal to the process as a whole, so whichever thread takes signals handles
    // it.
    kill(getpid(), signal);
  }
}

class ProgramHostTest : public support::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    // Recovery files land under state/kivotalk in the scratch folder; the last argument of setenv
    // replaces any value already set.
    setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
  }

  std::vector<fs::path> RecoveryFiles() const {
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code overload turns a missing folder into an empty list, so a run that kept
    // nothing fails the count check instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder_ / "state" / "kivotalk", error)) files.push_back(entry.path());
    return files;
  }

  // Exactly one recovery file, holding the words.
  void ExpectOneRecoveryFileWith(const std::vector<std::string>& words) const {
    const std::vector<fs::path> files = RecoveryFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string text = support::ReadFile(files[0]);
    // Each word is looked for with quotes around it, as text fields are written quoted, and in
    // upper case because the program upper-cases the letters typed.
    for (const std::string& word : words) EXPECT_NE(text.find("\"" + word + "\""), std::string::npos) << word;
  }

  static StartOptions Options() {
    StartOptions options;
    options.Fast = true;
    return options;
  }
};

TEST_F(ProgramHostTest, SignalsInABunchEndTheProgramOnceThroughItsOwnPath) {
  const std::vector<std::vector<std::pair<int, milliseconds>>> bunches = {
      {{SIGHUP, milliseconds(0)}, {SIGHUP, milliseconds(0)}},
      {{SIGHUP, milliseconds(0)}, {SIGTERM, milliseconds(0)}},
      {{SIGINT, milliseconds(0)}, {SIGINT, milliseconds(100)}},
  };
  for (const auto& bunch : bunches) {
    // Removing the state folder before each bunch makes the one-file check apply to this run
    // alone.
    fs::remove_all(folder_ / "state");
    std::thread sender;
    ScriptedFrontend frontend(TypedLine("hello there"), ScriptedFrontend::WhenDone::WaitForWake,
                              [&sender, &bunch] { sender = std::thread(SendSignals, bunch); });
    ProgramRun run(Options());
    ProgramHost host;
    // The status is 128 plus the first signal of the bunch, e.g. 128 + SIGHUP for the first two
    // bunches.
    EXPECT_EQ(host.Run(frontend, run), 128 + bunch[0].first);
    sender.join();
    ExpectOneRecoveryFileWith({"HELLO", "THERE"});
  }
}

// Insisting ends the process at once, with the words of the last prompt kept
// by the host itself while the program's thread is stuck.
TEST_F(ProgramHostTest, AnInsistingEndStillKeepsTheWordsFirst) {
  // EXPECT_EXIT runs the block in a child process; the second TERM comes 1100 ms after the first,
  // past the one-second gap, so it insists, and the child's error output must name the recovery
  // file.
  EXPECT_EXIT(
      {
        ScriptedFrontend frontend(TypedLine("kept words"), ScriptedFrontend::WhenDone::Hang, [] {
          std::thread(SendSignals, std::vector<std::pair<int, milliseconds>>{{SIGTERM, milliseconds(0)},
                                                                             {SIGTERM, milliseconds(1100)}})
              .detach();
        });
        ProgramRun run(Options());
        ProgramHost host;
        host.Run(frontend, run);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "unsaved words kept in .*RECOVERED-");
  // The child wrote into the same scratch folder, so the parent can check the file it left.
  ExpectOneRecoveryFileWith({"KEPT", "WORDS"});
}

// What a listener hears of a session: the conversation as events, in order,
// without reading the screen.
class Recorder final : public ConversationEvents {
 public:
  std::vector<std::string> Heard;
  void PromptShown() override { Heard.push_back("prompt"); }
  void LineTaken(const std::string& line) override { Heard.push_back("line " + line); }
  void ReplyMade(const std::string& text) override { Heard.push_back("reply " + text); }
  void NoticeShown(const std::string& text, Notice kind) override {
    // Only the Error kind is heard as "error"; every other kind of notice is heard as "notice".
    Heard.push_back((kind == Notice::Error ? "error " : "notice ") + text);
  }
  void WaitingForKey(KeyWait) override { Heard.push_back("key wait"); }
  void ProgramEnded(int status) override { Heard.push_back("ended " + std::to_string(status)); }
};

TEST_F(ProgramHostTest, TheConversationIsToldAsEvents) {
  std::deque<std::string> keys = TypedLine("hello there");
  // After the typed line come a file error, a line of one blank, which is heard as an empty line
  // and answered from the words already learned, and #quit.
  for (const char* line : {"#error 53\r", " \r", "#quit\r"}) {
    for (const char* c = line; *c; ++c) keys.emplace_back(1, *c);
  }
  ScriptedFrontend frontend(keys, ScriptedFrontend::WhenDone::EndOfInput, nullptr);
  ProgramRun run(Options());
  Recorder recorder;
  frontend.Events = &recorder;
  ProgramHost host;
  EXPECT_EQ(host.Run(frontend, run), 0);
  // The "key wait" after the error is the wait for a key to dismiss the error notice, before the
  // next prompt.
  EXPECT_EQ(recorder.Heard, (std::vector<std::string>{
                                "key wait",   // the version page
                                "prompt", "line hello there", "reply HELLO THERE.",
                                "prompt", "line #error 53", "error File not found", "key wait",
                                "prompt", "line ", "reply HELLO THERE.",
                                "prompt", "line #quit", "ended 0"}));
}

}  // namespace
}  // namespace kivo
