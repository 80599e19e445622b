// Runs the program inside the test process: keys are handed over one at a
// time when the program waits for one (as the headless front-end does), and
// the screen's pages can be inspected cell by cell, colours included.
#pragma once

#include <deque>
#include <string>

#include "console/keyboard.h"
#include "console/random_clock.h"
#include "console/text_screen.h"
#include "engine/commands.h"
#include "engine/conversation.h"
#include "engine/startup.h"
#include "support.h"

namespace kivo::e2e {

// Thrown when the program waits for a key and the test has typed none.
struct OutOfKeys {};

class ProgramSession {
 public:
  // Starts the program; the first typed key ends the version page.
  explicit ProgramSession(const std::string& commandLine = "", const std::string& keys = " ") {
    ResetRandom();
    Keys().Reset();
    Keys().SetStarveHandler([this] { FeedOneKey(); });
    Type(keys);
    StartOptions options;
    options.DosOptions = commandLine;
    options.KeepRecoveryFiles = false;
    StartUp(State, options, ConversationCommands());
  }
  ~ProgramSession() { Keys().SetStarveHandler(nullptr); }
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  // Queues keys, one per byte ("\r" is Enter); "\xFF" and a letter make one
  // extended key.
  void Type(const std::string& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == '\xFF' && i + 1 < keys.size()) {
        pending_.push_back(keys.substr(i, 2));
        ++i;
      } else {
        pending_.push_back(keys.substr(i, 1));
      }
    }
  }

  // One turn of the loop.
  void Turn() { ConversationTurn(State, ConversationCommands()); }

  // Types the line and Enter, and runs one turn (the turn that reads it).
  void Say(const std::string& line) {
    Type(line + "\r");
    Turn();
  }

  // Runs turns until every typed key has been used and the program waits
  // for more.
  void RunUntilOutOfKeys() {
    try {
      for (;;) Turn();
    } catch (const OutOfKeys&) {
    }
  }

  bool KeysLeft() const { return !pending_.empty(); }

  // Text of one row (1-25) of a page, trailing blanks removed, as raw bytes.
  static std::string RowText(const Page& page, int row) {
    std::string text = support::RowText(page, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static std::string VisibleRow(int row) { return RowText(Screen().CopyVisiblePage(), row); }

  ConversationState State;

 private:
  void FeedOneKey() {
    if (pending_.empty()) throw OutOfKeys{};
    Keys().Push(pending_.front());
    pending_.pop_front();
  }

  std::deque<std::string> pending_;
};

}  // namespace kivo::e2e
