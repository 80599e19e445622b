// What happens in the conversation, told as it happens, so that a listener
// (the host, a front-end, the chat bridge) learns what was said without
// reading screen cells. Every call comes on the program's thread.
#pragma once

#include <string>

namespace kivo {

class ConversationEvents {
 public:
  virtual ~ConversationEvents() = default;
  // The prompt for a typed line is being shown; the program waits for the line.
  virtual void PromptShown() {}
  // A typed line was taken, as the editor returned it (code page 437 bytes).
  virtual void LineTaken(const std::string& /*line*/) {}
  // A reply was shown: its text, as after " KIVO: ".
  virtual void ReplyMade(const std::string& /*text*/) {}
  // A message was shown in the notice box: a status ("Loading...") or an
  // error's message.
  enum class Notice { Status, Error };
  virtual void NoticeShown(const std::string& /*text*/, Notice /*kind*/) {}
  // The program waits for a single key, for one of these.
  enum class KeyWait {
    Page,        // an information page (version, help, the pages shown in turn)
    PageBreak,   // below a full page of a list, before the next page
    Question,    // a question in the conversation window (overwrite? Y/N)
    Error,       // an error's message in the notice box
  };
  virtual void WaitingForKey(KeyWait /*what*/) {}
  // The program has ended with this status (on every way out).
  virtual void ProgramEnded(int /*status*/) {}
};

// A listener that hears nothing: what ConversationState starts with.
inline ConversationEvents& NoConversationEvents() {
  static ConversationEvents silent;
  return silent;
}

}  // namespace kivo
