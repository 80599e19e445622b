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
  // A notice or an error message was shown in the conversation window.
  virtual void NoticeShown(const std::string& /*text*/) {}
  // The program waits for a single key (a page, a question, an error report).
  virtual void WaitingForKey() {}
  // The program has ended with this status (on every way out).
  virtual void ProgramEnded(int /*status*/) {}
};

// A listener that hears nothing: what ConversationState starts with.
ConversationEvents& NoConversationEvents();

}  // namespace kivo
