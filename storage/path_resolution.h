// Names as people type them, found on a file system that tells upper and
// lower case apart.
//
// The naming rule upper-cases a name ("brain" becomes BRAIN.KV), which was
// harmless where the file system ignored case. Here a name is looked up one
// component at a time: a file or folder that matches apart from the case of
// the letters a to z is the one used. Where several match, the one spelled
// exactly as typed wins, then the one spelled as the rule makes it, then the
// first in byte order. A component that matches nothing, and every
// component after it, keeps the rule's spelling, so a new file gets the
// rule's name inside the folder that was found. A folder that the disk
// fails to list raises 57 (a folder that may not be listed is simply not
// searched).
#pragma once

#include <string>
#include <string_view>

namespace kivo {

// The naming rule of vocabulary files: the name upper-cased, and ".KV" added
// when its last four characters hold no ".".
std::string ApplyDefaultExtension(const std::string& name);

// The path to open for `typed`. `ruled` is the same name after the naming
// rule: the same letters apart from case, perhaps with an extension added
// at the end (the as-typed spelling then ends with that extension too).
std::string ResolvePath(std::string_view typed, std::string_view ruled);

// For a name that no rule changes (a fixed name, or one used as typed):
// the upper-cased spelling comes second.
std::string ResolvePath(std::string_view typed);

// True when the two names differ at most in the case of a to z.
bool SameNameApartFromCase(std::string_view a, std::string_view b);

}  // namespace kivo
