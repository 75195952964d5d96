// The console's small question box: three rows of PC-98 line drawing over
// the left of rows 10 to 12, with a prompt in the middle row. The callsign
// entry (Ctrl-U) and the forwarding port question (Ctrl-F) ask in it.
#pragma once

#include <string_view>

#include "common/console.h"

namespace sola {

// The box is 24 columns wide (its corners and lines take two columns
// each); the saved area reaches a little wider and lower, as far as the
// answer's echo and its line end may write.
inline constexpr int BOXAREA_X1 = 1, BOXAREA_Y1 = 10, BOXAREA_X2 = 27, BOXAREA_Y2 = 14;
inline constexpr int BOXPROMPT_COL = 5, BOXPROMPT_ROW = 11;

inline SavedArea SAVEBOXAREA() {
    return SAVEAREA(BOXAREA_X1, BOXAREA_Y1, BOXAREA_X2, BOXAREA_Y2);
}

// Draws the box in white on the bank shown and writes the prompt at its
// place; the cursor is left just after the prompt.
void DRAWCONSOLEBOX(std::string_view prompt);

}  // namespace sola
