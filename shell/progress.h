// What a load, a save and an import show while they work: the spinner in
// the notice box, one step per row or item, and the pacing of loads and
// saves (a short pause after each row).
#pragma once

#include "engine/conversation_state.h"
#include "storage/vocabulary_file.h"

namespace kivo {

void ProgressSpinner(FileSession& files);   // one step at row 24, column 45
// Waits as long as counting to PauseCount takes (about 0.03 s); nothing when PauseCount <= 0.
void PacingPause(const Pacing& pace);
// What follows every row of a load or a save: a spinner step, the pacing,
// and a stop when the program was asked to end.
RowProgress SpinAndPace(FileSession& files);

}  // namespace kivo
