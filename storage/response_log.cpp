// "#COPY" (minimal first version).
#include "storage/response_log.h"

namespace kivo {

void CopyLastReply(ConversationState&) {}

}  // namespace kivo
