// FWDSTART stays set while the request runs, so that every READLINE of the
// dialogue keeps its input time-out.
#include "server/forwarding/incoming_forwarding.h"

#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_dialogue.h"
#include "server/forwarding/fwd_num.h"
#include "server/forwarding/fwd_partner.h"
#include "server/forwarding/fwd_search.h"
#include "server/forwarding/partner_station.h"
#include "server/messages/unfiled_numbers.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/logout.h"

namespace sola {

void FWDREQUEST(int port) {
    const FILINGWATCH watch;
    FWDSTART[port] = true;
    FWDPARTNER partner;
    const bool found = LINKON() && CALLERPARTNER(partner);
    if (found) {
        NUMSTR privstart, bullstart;
        if (FWDNEXT(partner, privstart, bullstart)) {
            SENDBYSB(partner, privstart, bullstart);
            WAITTENTHS(1);
        } else {
            MOVEFWDNUM(partner, bullstart);
        }
    }
    FWDSTART[port] = false;
    if (!found) CRTOUTLN("Can't Forwading.", RED);
    LOGOUT();
}

}  // namespace sola
