// The outgoing forwarding session of a radio port, as the port task calls
// it: the schedule check on every idle turn, and the run while FWDSTART is
// set. The session itself comes with the forwarding work; until then no
// check requests a run and a run has nothing to do.
#pragma once

namespace sola {

// Requests a run when the port's forwarding time FTIME has come.
void FWDTIMECHECK(int port);
// Calls the partners due on the port; clears FWDSTART and queues "CONOK ON".
void FWDOUT(int port);

}  // namespace sola
