// "#COPY": appends the last reply and CR LF to COMMENTS.DAT.
#include "storage/response_log.h"

#include "storage/load_save.h"
#include "storage/path_resolution.h"

namespace kivo {

namespace {
constexpr const char* kResponseLog = "COMMENTS.DAT";
}  // namespace

void CopyLastReply(ConversationState& state) {
  BeginFileCommand(state, kResponseLog);
  state.OpenFile.Open(ResolvePath(kResponseLog), FileMode::Append);
  state.OpenFile.PrintToFile(state.LastReply, Ending::NewLine);
  state.OpenFile.Close();
  EndFileCommand(state);
}

}  // namespace kivo
