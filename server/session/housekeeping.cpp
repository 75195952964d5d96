// The housekeeping loop. Each turn first runs what is due, then yields; the
// board re-assignment (RELOCATEFLG) and the daily expiry (DELETEFLG or a
// new day) join this loop with the pieces that do them.
#include "server/session/housekeeping.h"

#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/forwarding/expiry.h"
#include "server/messages/board_rules.h"

namespace sola {

void HOUSEKEEPTASK() {
    for (;;) {
        if (RELOCATEFLG) SETBOARDS(3);
        if (DELETEFLG || NEWDAY()) EXPIRE();
        WAKEAFTER(TICKSTOMINUTE());  // the day turns with a minute
        WAITING();
        NEXTTASK();
    }
}

}  // namespace sola
