// Recovery files: the words a session learned and never saved, written as an
// ordinary vocabulary file when the program ends (and before "#NEW" or a
// "#LOAD" replaces them), so that nothing typed is lost to "#QUIT", a closed
// terminal or a signal.
//
// They live in $XDG_STATE_HOME/kivotalk/ (~/.local/state/kivotalk/ when that
// is not set), named RECOVERED-YYYYMMDD-HHMMSS.KV after the local time, with
// "-2", "-3", ... before ".KV" when that name is taken. The ten newest are
// kept; empty files and files that do not load are not counted among them.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/conversation.h"

namespace kivo {

constexpr int kRecoveryFilesKept = 10;

// The folder for recovery files; empty when neither XDG_STATE_HOME (an
// absolute path) nor HOME is set.
std::filesystem::path RecoveryFolder();
// The newest recovery file in `folder` that holds anything; empty when none,
// or with `error` set when the folder could not be read.
std::filesystem::path NewestRecoveryFile(const std::filesystem::path& folder, std::error_code& error);

// Writes the tables to a new recovery file in `folder` (created when
// missing), atomically like a save, then removes all but the newest
// kRecoveryFilesKept. Returns the new file's path; on failure throws
// std::runtime_error with the reason. A folder that cannot be read for the
// removal afterwards is no failure: `pruningProblem`, when given, says why.
std::filesystem::path WriteRecoveryFile(const std::filesystem::path& folder, const VocabularyTable& words,
                                        const VocabularyTable& questions, std::string* pruningProblem = nullptr);

// Writes a recovery file when recovery is on and the tables hold words not
// loaded, saved or kept yet; remembers them as kept. Returns the new file's
// path, or "" when none was written. Never throws: a failure becomes an
// exit notice.
std::string KeepUnsavedWords(ConversationState& state);

// The same before a command that replaces the tables ("#LOAD", "#NEW"), so
// that the command can stop: raises 57 when the words could not be kept,
// leaving them in the tables to be saved.
void KeepUnsavedWordsOrStop(ConversationState& state);

}  // namespace kivo
