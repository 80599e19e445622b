// "#COPY": appends the last reply to COMMENTS.DAT.
#pragma once

#include "engine/conversation.h"

namespace kivo {

void CopyLastReply(ConversationState& state);

}  // namespace kivo
