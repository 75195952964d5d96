// The outgoing forwarding run of a radio port: the schedule check the port
// task makes on every idle turn, the request that a run be made (by the
// time or by the sysop), and the run itself, which calls every partner of
// the port whose window is open and for which something waits.
#pragma once

namespace sola {

// Requests a run when the last digits of NOWSTR equal the port's FTIME;
// once the time no longer matches, the next match may start one again. A
// port without FTIME may be started again as soon as its run is over.
void FWDTIMECHECK(int port);
// Marks a run due on a port that has a TNC, no caller and no run, and has
// the TNC refuse callers meanwhile.
void FWDSTARTREQ(int port);
// Calls the partners due on the port; clears FWDSTART and queues "CONOK ON".
void FWDOUT(int port);

}  // namespace sola
