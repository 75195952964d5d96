// The end of a forwarding connection after its last line: a second's pause
// so that the partner reads that line before the link goes.
#pragma once

namespace sola {

void FWDHANGUP();

}  // namespace sola
