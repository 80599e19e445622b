/*
 * Each wait tells the events what it waits for before touching the keyboard; WaitForAKeyPress,
 * unlike WaitForOneKey, throws away empty reads and keeps waiting.
 */
#include "shell/key_waits.h"

#include "console/keyboard.h"

namespace kivo {

std::string WaitForOneKey(ConversationEvents& events, KeyWait what) {
  events.WaitingForKey(what);
  Keys().WaitKey();
  return Keys().ReadKey();
}

void WaitForAKeyPress(ConversationEvents& events, KeyWait what) {
  events.WaitingForKey(what);
  std::string key;
  while (key.empty()) {
    Keys().WaitUntilQueued();
    key = Keys().ReadKey();
  }
}

}  // namespace kivo
