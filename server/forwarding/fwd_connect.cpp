// What the TNC says while a step is under way decides it. Every line is
// upper-cased and tested against these, in this order:
//
//   "LINK STATE"                   the TNC is still linked: log out and
//                                  await the step before again (at the
//                                  first step, only the time-out is left)
//   "#RET", "FAIL"                 failed (and log out when linked)
//   "DISCONNE"                     failed
//   "BUSY", "?EH", "?TOO", "TRY"   failed ("retry count exceeded" too)
//   a later step, link gone        failed
//   the input time-out             failed
//   the step's answer              done, the port counts as connected
#include "server/forwarding/fwd_connect.h"

#include <string>

#include "common/callsign.h"
#include "common/case.h"
#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"
#include "server/tnc/tnc_commands.h"

namespace sola {
namespace {

bool has(const std::string& line, std::string_view word) {
    return line.find(word) != std::string::npos;
}

}  // namespace

bool FWDCONNECT(const FWDPARTNER& partner) {
    const int cn = CN;
    CLAIMLINK();  // whatever link is up now is ended before the call
    if (LINKON()) LOGOUT();
    bool failed = false;
    bool last_ok = false;
    for (int step = 0; !failed && step <= partner.LASTSTEP; ++step) {
        bool fail = false, ok = false;
        // Once the TNC's old link was ended at step 0, no answer can be
        // trusted to be this call's: the step can only fail or time out.
        bool answer_lost = false;
        if (KINDOFTNC[cn] == KIND_DIRECT_LINE) {
            CONN[cn] = LINKON();
            SENDLINE("*** CONNECTED to " + BBS_CALL);
            WAITTENTHS(2);
            ok = true;
        } else if (step == 0) {
            CLAIMLINK();  // the link this call makes is the run's
            TNCCOMMAND(partner.CONSTEP[0]);
            WAITTENTHS(5);
        } else {
            WAITTENTHS(2);
            SENDLINE(partner.CONSTEP[step]);
        }
        // READLINE waits with the input time-out while FWDSTART is set, so
        // a TNC that never answers ends the step too.
        while (!fail && !ok) {
            std::string line;
            READLINE(line);
            line = UPPERCASE(line);
            const bool link_state = has(line, "LINK STATE");
            if (link_state) {
                LOGOUT();
                if (step > 0)
                    --step;
                else
                    answer_lost = true;
            }
            if (has(line, "#RET") || has(line, "FAIL")) {
                fail = true;
                if (LINKON()) LOGOUT();
            }
            if (has(line, "DISCONNE")) fail = true;
            for (const char* word : {"BUSY", "?EH", "?TOO", "TRY"})
                if (has(line, word)) fail = true;
            if (step > 0 && !LINKON()) fail = true;
            if (TIMEOUTFLG[cn]) fail = true;
            const std::string_view reply = partner.CONREPLY[step];
            // The link-state line names the old link, never this call's.
            if (!reply.empty() && !link_state && !answer_lost && has(line, reply)) {
                ok = true;
                CONN[cn] = true;
            }
        }
        failed = fail;
        last_ok = ok && !fail;
    }
    if (failed) LOGOUT();
    if (CONN[cn])
        CONCALL[cn] = MAKEUPCALLSIGN(partner.PARTNERCALL);
    else
        LOGOUT();
    return last_ok && !failed;
}

}  // namespace sola
