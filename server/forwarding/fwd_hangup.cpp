// FWDHANGUP: the pause, then the ordinary logout of the port.
#include "server/forwarding/fwd_hangup.h"

#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/logout.h"

namespace sola {

void FWDHANGUP() {
    WAITTENTHS(10);
    LOGOUT();
}

bool PARTNERLINKED() {
    return CONN[CN] && LINKON();
}

}  // namespace sola
