// The end of a forwarding connection after its last line: a second's pause
// so that the partner reads that line before the link goes (none where the
// link has flow control of its own); and whether the partner's connection
// is still the one the TNC carries.
#pragma once

namespace sola {

void FWDHANGUP();

// The partner's link, not just any link: once the exchange has logged the
// partner out, the TNC may already carry the next caller's.
bool PARTNERLINKED();

}  // namespace sola
