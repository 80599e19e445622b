// "#COPY": appends the last reply and CR LF to COMMENTS.DAT.
#pragma once

#include <string>

#include "engine/conversation_state.h"
#include "shell/dispatcher.h"

namespace kivo {

EchoedLine CopyLastReply(FileSession& files, const std::string& lastReply);

}  // namespace kivo
