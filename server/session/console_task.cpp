// A stand-in console task until the session code replaces it: it only
// waits, and takes the keys that arrive (they mean nothing yet) so that the
// keyboard does not keep the idle sleep awake.
#include "server/session/console_task.h"

#include "common/console.h"
#include "server/core/scheduler.h"

namespace sola {

void CONSOLETASK() {
    for (;;) {
        while (KEYPRESSED()) READKEY();
        WAITING();
        NEXTTASK();
    }
}

}  // namespace sola
