// The status window in the top right corner (columns 60 to 80, rows 1 to 5):
// the selected channel and the status byte of every channel. The
// conversation keeps the rows below it.
#pragma once

namespace sola::kotori {

// Redraws the window and puts the cursor back where the conversation had
// it. A channel without a line in CONFIG.BBS shows FFh, eight 1s.
void WRITESTAT();

}  // namespace sola::kotori
