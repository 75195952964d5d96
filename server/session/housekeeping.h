// The housekeeping task (task 4): the runs that keep the message base in
// order while the ports serve callers.
#pragma once

namespace sola {

void HOUSEKEEPTASK();

}  // namespace sola
