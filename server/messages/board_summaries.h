// What the boards hold: the numbers of one board for the listing, and the
// IB (totals and new per board) and IN (new per board) tables.
#pragma once

#include <string>
#include <vector>

namespace sola {

// The numbers of the entries in use on board, each once, highest first,
// ending with "0".
std::vector<std::string> BOARDLIST(char board);

void BOARDTOTAL();  // IB
void BOARDNEW();    // IN

}  // namespace sola
