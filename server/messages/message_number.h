// Message numbers: the normalisation of a typed number, and the counter file
// SOLA.NUM that hands out the next number (1 to 99999, wrapping to 1).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/soladef.h"

namespace sola {

// A typed or stored number cut down to its digits: "-1" when there are none.
NUMSTR SETNUMBER(std::string_view text);

// The next number. Numbers a message in use still holds are skipped, so a
// wrapped counter never lands on a stored message; "-1" when all are held,
// empty (errno set, the console told) when SOLA.NUM could not be written.
NUMSTR TAKENUMBER();
// Gives the number just taken back after a refused posting.
void RETURNNUMBER();
// The console's set-number command: SOLA.NUM holds the bare text when it is
// above MAXIMAMNUMBER.
void PUTMAILNUMBER(std::string_view text);
NUMSTR HIGHNUMBER();

}  // namespace sola
