// A stand-in port task until the session code replaces it: no TNC yet, so
// it only waits, and on the orderly shutdown it closes its port at once (a
// port without a ready TNC closes at once).
#include "server/session/port_task.h"

#include "common/soladef.h"
#include "server/core/scheduler.h"

namespace sola {

void PORTTASK() {
    for (;;) {
        if (SHUTDOWNFLG) CLOSEBBS[CN] = true;
        WAITING();
        NEXTTASK();
    }
}

}  // namespace sola
