// The turn loops of the batch exchange. The three values that live for the
// whole exchange are here: whether each side has said it has nothing more,
// and the record of the last block sent, which the next receiving turn
// marks.
#include "server/forwarding/fbb_sessions.h"

#include "server/core/scheduler.h"
#include "server/forwarding/fbb_propose.h"
#include "server/forwarding/fbb_receive.h"
#include "server/forwarding/fwd_hangup.h"
#include "server/forwarding/fwd_num.h"
#include "server/forwarding/partner_station.h"
#include "server/messages/unfiled_numbers.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/logout.h"

namespace sola {

void FBBOUT(const FWDPARTNER& partner, NUMSTR start) {
    const FILINGWATCH watch;
    WAITTENTHS(1);
    bool theyDone = false;
    bool weDone = false;
    FBBSENT sent = EMPTYSENT();
    while (LINKON() && !(weDone && theyDone)) {
        FBBPROPOSE(partner, start, theyDone, weDone, sent);
        if (!(weDone && theyDone)) FBBRECEIVE(partner, theyDone, sent);
    }
}

void FBBIN() {
    const FILINGWATCH watch;
    WAITTENTHS(1);
    bool theyDone = false;
    bool weDone = false;
    bool first = true;
    bool known = false;
    FWDPARTNER partner;
    partner.PARTNERCALL = CONCALL[CN];  // what the screen shows until the section is read
    NUMSTR start;
    FBBSENT sent = EMPTYSENT();
    while (PARTNERLINKED() && !(weDone && theyDone)) {
        FBBRECEIVE(partner, theyDone, sent);
        if (!PARTNERLINKED()) break;  // already logged out, or left to the session's end
        if (first) {
            known = CALLERPARTNER(partner);
            start = GETFWDNUM(partner);
            first = false;
        }
        if (!known)
            LOGOUT();
        else
            FBBPROPOSE(partner, start, theyDone, weDone, sent);
    }
    if (PARTNERLINKED()) LOGOUT();
}

}  // namespace sola
