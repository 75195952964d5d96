// The pauses of the batch exchange around each message it sends and before
// it hangs up. They give a TNC with small buffers time to put the bytes on
// the air; a port whose link has flow control of its own (NOPAUSE in
// CONFIG.BBS) leaves them out.
#pragma once

#include <cstdint>

namespace sola {

// About n tenths of a second on the running task's port, yielding; nothing
// on a NOPAUSE port.
void FWDPAUSE(std::int16_t tenths);

}  // namespace sola
