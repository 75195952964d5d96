// A stand-in console task until the session code replaces it: it only
// waits. The console's own TNC counts as ready from start-up.
#include "server/session/console_task.h"

#include "common/soladef.h"
#include "server/core/scheduler.h"

namespace sola {

void CONSOLETASK() {
    for (;;) {
        WAITING();
        NEXTTASK();
    }
}

}  // namespace sola
