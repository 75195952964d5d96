// The daily housekeeping: deleting killed and expired messages with their
// files, and purging old identifiers from FWD.BID, run by the housekeeping
// task on the first turn of a new day or when the sysop asks (DELETEFLG).
#pragma once

#include <string>

#include "common/soladef.h"

namespace sola {

// True when the date has moved on since LASTDATE, which then follows it.
// The host's clock is never set.
bool NEWDAY();
void EXPIRE();

// The oldest date kept for a board letter, or for identifiers when board is
// '@'. Empty when the board's messages are kept (no usable deletion line).
std::string CUTOFFDATE(char board);
// The board letters that have a deletion line in CONFIG.BBS.
std::string DELBOARDS();
// Rewrites FWD.BID without the identifiers filed before cutoff. The new file
// is complete before it replaces the old one.
void PURGEBIDS(const std::string& cutoff);
// The lowest number in use, 99999 when there is none.
std::int32_t LOWESTLIVE();
// No session is logged in and the console shows its session bank.
bool QUIETCONSOLE();

}  // namespace sola
