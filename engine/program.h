// The whole run of the program on its own thread: start-up, the
// conversation, and on every way out the recovery file.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/conversation_state.h"
#include "engine/startup.h"

namespace kivo {

class ProgramRun {
 public:
  explicit ProgramRun(StartOptions options);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Who hears the conversation's events (set before Run; may be null).
  void SetListener(ConversationEvents* listener);

  // On the program's thread: runs the program until it ends by "#QUIT", a
  // front-end's end of input or a keyboard interrupt (an end the host
  // asked for). Before it ends, a save cut short is dropped and unsaved
  // words go to a recovery file. Ends by throwing ProgramEnd (status 0
  // after an interrupt: the host knows why) or, for an unexpected failure,
  // by rethrowing it.
  void Run();

  // From another thread, when the end cannot wait for the program (it is
  // forced): keeps the words that were unsaved at the program's last
  // prompt, the latest state known to be whole, unless the program's side
  // kept them already. Afterwards the program's side writes no recovery
  // file. Returns what to tell the user.
  std::vector<std::string> KeepUnsavedWordsNow();

  // What to tell the user once the screen is given back. Once Run ended.
  std::vector<std::string> ExitNotices();

  // For a front-end whose program runs on its own thread (the web page),
  // between two of the program's steps:
  // the tables as they are now (the page's word map);
  const VocabularyState& Vocabulary() const { return state_->Vocabulary; }
  // whether they hold words that no file holds yet;
  bool HasUnsavedWords() const;
  // keeps those in a recovery file, as the end of the program would (the
  // page is being hidden); true when one was written;
  bool KeepUnsavedWordsWhileRunning();
  // leaves out the pacing of loads and saves, or puts it back as measured.
  void SetFastLoading(bool fast);

 private:
  class Events;
  void FinishRun();
  void CopyUnsavedWords();   // at each prompt, on the program's thread

  StartOptions options_;
  bool keptFileLoaded_ = false;
  long long pacedCount_ = 0;   // the measured pause while fast loading leaves it out
  std::unique_ptr<ConversationState> state_;   // large: kept off the stack
  std::unique_ptr<Events> events_;

  // Shared with a forced end, under endLock_.
  std::mutex endLock_;
  bool recoveryDone_ = false;                 // no recovery file is written after this
  std::vector<WordRow> unsavedWords_, unsavedQuestions_;   // both empty: nothing to keep
};

}  // namespace kivo
