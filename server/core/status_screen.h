// The console status screen: the frame drawn once on the status bank, and the
// fields that each task refreshes on its own turn.
#pragma once

namespace sola {

void DRAWFRAME();
// Refreshes the running task's fields; returns at once unless the status
// bank is meant to be seen.
void DISPSCREEN();
// The free-memory field (column 64, row 6), also shown while the index loads.
void SHOWFREEMEMORY();

}  // namespace sola
