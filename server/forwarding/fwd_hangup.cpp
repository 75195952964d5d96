// FWDHANGUP: the pause (none on a NOPAUSE port), then the ordinary logout
// of the port.
#include "server/forwarding/fwd_hangup.h"

#include "common/soladef.h"
#include "server/forwarding/fwd_pause.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/logout.h"

namespace sola {

void FWDHANGUP() {
    FWDPAUSE(10);
    LOGOUT();
}

bool PARTNERLINKED() {
    return CONN[CN] && LINKON();
}

}  // namespace sola
