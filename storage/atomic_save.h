// How a save replaces its file without ever losing the old one: the file
// behind any symbolic link is the target, a temporary beside it takes the
// bytes, and one rename puts the finished temporary in its place.
//
// The temporary of the save in progress is known here, so that whatever
// ends the program (a normal exit, or the program's own handling of an
// interrupting signal) can remove it: RemoveUnfinishedTemporaryFile.
//
// A program killed outright (SIGKILL, a power cut) cannot remove its
// temporary. Each temporary is named NAME.tmp-kivo-XXXXXX and locked (flock)
// for as long as its save runs, so the next save in that folder removes
// every such file whose lock is free: no running save still writes it.
#pragma once

#include <optional>
#include <string>

namespace kivo {

// The file that a save to `name` writes: symbolic links are followed to
// the name they give, even when nothing of that name exists yet, so that a
// link stays a link. None for a link loop.
std::optional<std::string> SaveTargetOf(const std::string& name);

// Removes the temporaries left in the folder of `target` by saves that no
// longer run, then creates an empty temporary there, locked, and records it
// as the save in progress. Returns its descriptor, or -1 (errno set).
int CreateUnfinishedTemporary(const std::string& target, std::string& temporary);

enum class Replacing { Allowed, Never };

// The folder part of a path: "." when it has none, "/" for the root.
std::string FolderOf(const std::string& path);

// Puts the finished temporary in the place of `target`. With
// Replacing::Never a file that is there by then is left alone. Returns 0,
// or the errno of the failure (EEXIST: a file appeared at the target); the
// temporary is left to the caller after a failure. When the temporary's
// name could not be removed after the file got its own, the errno of that
// is returned: the target is then complete and the temporary a second name
// of it, which DropTemporary removes without touching the target.
int CommitTemporary(const std::string& temporary, const std::string& target, Replacing replacing);

// True for a name that CreateUnfinishedTemporary gives (the folder aside).
bool IsSaveTemporaryName(const std::string& name);

// Removes a temporary that will not be finished.
void DropTemporary(const std::string& temporary);

// Removes the temporary of a save in progress, if any. Safe from any
// thread, any number of times; runs by itself when the process exits
// normally. Not for use inside a signal handler.
void RemoveUnfinishedTemporaryFile();

}  // namespace kivo
