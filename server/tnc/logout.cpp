// LOGOUT: the TNC is escaped to command mode while the session still
// counts as connected (so a kind-2 port still sees its link), then told "D"
// and watched until it reports the link gone. A direct serial line has no
// TNC to tell, so the server writes the report itself. Afterwards the
// session's code no longer sees a link: one that comes up now is the next
// caller's, whose connect report the port task acts on.
#include "server/tnc/logout.h"

#include <string>

#include "common/soladef.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/mail_beacon.h"
#include "server/tnc/tnc_commands.h"

namespace sola {

void LOGOUT() {
    const int cn = CN;
    if (cn != 0 && !TNCMODE[cn]) COMMANDMODE();
    FWDRECV[cn] = false;
    CONCALL[cn].clear();
    FORGETSTATION(cn);
    CONN[cn] = false;
    if (LINKON()) {
        CRTOUTLN("*** Logout port[" + std::string(1, static_cast<char>('0' + cn)) + "]", WHITE);
    }
    if (cn == 0) return;
    if (KINDOFTNC[cn] == KIND_DIRECT_LINE) {
        SENDLINE("*** DISCONNECTED");  // goes out only while the carrier is on
        RELEASELINK();
        return;
    }
    if (LINKON()) {
        // A single-user TNC has one link: a report kept so far, or read
        // before the link's end, is of the link that "D" ends.
        TAKEKEPTCONNECT();
        TNCCOMMAND("D");
        std::string line;
        do {
            READLINE(line);
        } while (line.find("*** DISCONNECTED") == std::string::npos && LINKON());
    }
    // From here on a link is the next caller's, reported to the port task.
    RELEASELINK();
    // Renewed at every logout, whether or not a link was up.
    TNCCOMMAND("BT <" + BBS_CALL + " SOLA> Mail For:\x16\r" + MAILFORLIST());
}

}  // namespace sola
