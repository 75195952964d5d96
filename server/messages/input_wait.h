// The wait for the next byte of the running task's caller (a key on the
// console) that the message commands use between bytes: bounded by the
// task's input time-out, and ended at once when the link drops.
#pragma once

namespace sola {

enum class INPUTWAIT { BYTE, LINKDOWN, TIMEDOUT };

// Yields while nothing has arrived.
INPUTWAIT WAITINPUT();

}  // namespace sola
