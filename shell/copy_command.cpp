/*
 * Appends the last reply to COMMENTS.DAT between BeginFileCommand and EndFileCommand, then returns
 * Erase so the dispatcher blanks the echoed command.
 */
#include "shell/copy_command.h"

#include "shell/file_errors.h"
#include "storage/path_resolution.h"

namespace kivo {

namespace {
constexpr const char* kResponseLog = "COMMENTS.DAT";
}  // namespace

EchoedLine CopyLastReply(FileSession& files, const std::string& lastReply) {
  BeginFileCommand(files, kResponseLog);
  // Append mode keeps earlier copies; each call adds one line to the end.
  files.OpenFile.Open(ResolvePath(kResponseLog), FileMode::Append);
  files.OpenFile.PrintToFile(lastReply, LineEnding::NewLine);
  files.OpenFile.Close();
  EndFileCommand(files);
  return EchoedLine::Erase;
}

}  // namespace kivo
