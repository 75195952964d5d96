// Key S: the TNC's clock set to now, then the operator's parameter file
// kotori.tnc (TNC command lines, in the working directory) sent as it
// stands.
#pragma once

#include <string>

#include "platform/clock.h"

namespace sola::kotori {

// The clock command for a moment: "DA " and YYMMDDHHMM.
std::string DALINE(const platform::LocalTime& t);
// Ctrl-C, the clock command, and every line of kotori.tnc, one after the
// other without waiting for answers. Without kotori.tnc only the clock
// command goes out, and nothing is said.
void TNC_SET();

}  // namespace sola::kotori
