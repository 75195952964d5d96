// A run goes through FWD.MB section by section. For each partner of the
// port it shows "FWD > call" and a word that tells what became of it:
// ":検索" while the search runs, then ":開始" (calling) or ":中止" (window
// closed or nothing waiting), each written over the one before.
#include "server/forwarding/forward_out.h"

#include <string>

#include "common/console.h"
#include "common/dates.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fbb_sessions.h"
#include "server/forwarding/fwd_connect.h"
#include "server/forwarding/fwd_dialogue.h"
#include "server/forwarding/fwd_partner.h"
#include "server/forwarding/fwd_search.h"
#include "server/forwarding/partner_station.h"
#include "server/messages/unfiled_numbers.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/logout.h"
#include "server/tnc/tnc_command_file.h"
#include "server/tnc/tnc_commands.h"

namespace sola {
namespace {

// The exchange with one partner once it answered.
void exchange(const FWDPARTNER& partner, const NUMSTR& first, const NUMSTR& second) {
    DIALLEDPARTNER();
    ++USERS;
    TRANSMODE();
    if (SENDSID(partner) && partner.FBBMODE) {
        FBBOUT(partner, second);
    } else {
        SENDBYSB(partner, first, second);
        if (INLIST("@BFWD", partner.ATLIST) && LINKON() && !SHUTDOWNFLG) REVERSEFWD();
        LOGOUT();
    }
    WAITTENTHS(10);
    --USERS;
}

// Writes word where the cursor stands and puts the cursor back, so that
// the next word covers it.
void mark(std::string_view word, int colour) {
    if (CRTF != CN) return;
    const int x = WHEREX(), y = WHEREY();
    CRTOUT(word, colour);
    GOTOXY(x, y);
}

}  // namespace

void FWDTIMECHECK(int port) {
    if (FWDSTART[port]) return;
    // Only a minute's match needs guarding against a second run.
    if (FTIME[port].empty()) {
        FWDEND[port] = true;
        return;
    }
    WAKEAFTER(TICKSTOMINUTE());  // NOWSTR changes with the minute
    const std::string now = NOWSTR();
    const std::size_t len = FTIME[port].size();
    if (now.size() >= len && std::string_view(now).substr(now.size() - len) == FTIME[port].view())
        FWDSTARTREQ(port);
    else
        FWDEND[port] = true;
}

void FWDSTARTREQ(int port) {
    if (TNCCONNECTED[port] && !CONN[port] && FWDEND[port] && !FWDSTART[port]) {
        FWDSTART[port] = true;
        CONYESNO[port] = 2;
        FWDEND[port] = false;
    }
}

void FWDOUT(int port) {
    CRTOUTLN("", WHITE);
    int n = 1;
    for (;;) {
        FWDPARTNER partner;
        READFWDMB(partner, n);
        if (n == -1) break;
        if (partner.FWDPORT != port) continue;
        SENDTNCFILE(partner.PARTNERCALL);
        CRTOUT("FWD > " + partner.PARTNERCALL, WHITE);
        mark(TEXT(T::FWDOUT_SEARCHING), WHITE);
        // From the search to the end of the exchange, which starts where
        // the search found something.
        const FILINGWATCH watch;
        NUMSTR first, second;
        if (INFWDTIME(partner) && FWDSCAN(partner, first, second)) {
            CRTOUTLN(TEXT(T::FWDOUT_STARTING), GREEN);
            if (FWDCONNECT(partner)) exchange(partner, first, second);
        } else {
            CRTOUTLN(TEXT(T::FWDOUT_SKIPPED), RED);
        }
    }
    FWDSTART[port] = false;
    SENDTNCFILE("PORT" + std::to_string(port));
    CONYESNO[port] = 1;
}

}  // namespace sola
