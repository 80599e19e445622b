#include "shell/key_waits.h"

#include "console/keyboard.h"

namespace kivo {

std::string WaitForOneKey(ConversationEvents& events, KeyWait what) {
  events.WaitingForKey(what);
  Keyboard().WaitKey();
  return Keyboard().ReadKey();
}

void WaitForAKeyPress(ConversationEvents& events, KeyWait what) {
  events.WaitingForKey(what);
  std::string key;
  while (key.empty()) {
    Keyboard().WaitUntilQueued();
    key = Keyboard().ReadKey();
  }
}

}  // namespace kivo
