// Recovery files: the words a session learned and never saved, written as an
// ordinary vocabulary file when the program ends (and before "#NEW" or a
// "#LOAD" replaces them), so that nothing typed is lost to "#QUIT", a closed
// terminal or a signal. Which words are unsaved is the program's to know
// (shell/unsaved_words.h); here is only where and how they are written.
//
// They live in $XDG_STATE_HOME/kivotalk/ (~/.local/state/kivotalk/ when that
// is not set), named RECOVERED-YYYYMMDD-HHMMSS.KV after the local time, with
// "-2", "-3", ... before ".KV" when that name is taken. The ten newest are
// kept; empty files and files that do not load are not counted among them.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/vocabulary.h"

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

}  // namespace kivo
