// The port task. It opens its channel and brings the TNC to command mode
// with the port's command file, then loops: while nobody is logged in it
// watches the TNC's lines for a connect report, runs forwarding when due and
// takes part in the orderly shutdown; an accepted caller is checked, greeted
// and handed to the command interpreter.
#include "server/session/port_task.h"

#include <string>

#include "common/callsign.h"
#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/forwarding/forward_out.h"
#include "server/forwarding/partner_station.h"
#include "server/session/command_loop.h"
#include "server/session/welcome.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"
#include "server/tnc/tnc_command_file.h"
#include "server/tnc/tnc_commands.h"

namespace sola {
namespace {

std::string port_digit(int cn) {
    return std::string(1, static_cast<char>('0' + cn));
}

// Command mode, and for a ready TNC a clean start: an old link dropped, the
// port's command file sent, "CONOK ON" queued. True when the TNC was there
// throughout: a TNC switched on in the middle missed the start's beginning.
bool START_TNC(int cn) {
    TNCWASABSENT();  // an absence before this start is over
    CLAIMLINK();     // a link left over from before is the port's to end
    COMMANDMODE();
    if (!TNCPRESENT()) return false;
    if (LINKON()) LOGOUT();
    SENDTNCFILE("PORT" + port_digit(cn));
    CONYESNO[cn] = 1;
    return !TNCWASABSENT();
}

// A caller accepted on the previous turn: the plausibility test, then the
// session, which returns when the caller has gone.
void SERVE_CALLER(int cn) {
    if (!CHECKCALLSIGN(CONCALL[cn].view())) {
        SENDLINE("Your CallSign is NOT LISENCED!!!");
        WAITTENTHS(5);
        LOGOUT();
    }
    if (CONN[1] || CONN[2] || CONN[3]) TEXTBANKNUMBER = 0;  // the console shows sessions
    if (LINKON()) {
        TERGETTOCALL[cn].clear();
        TERGETFROMCALL[cn].clear();
        TERGETTOBBS[cn].clear();
        IDENTIFYCALLER();
        WELCOME();
        COMMANDLOOP();
    }
    CONN[cn] = false;
    CONCALL[cn].clear();
}

// A line from the idle TNC that reports a connect: the TNC goes transparent
// and the caller is taken, or dropped without a word when the port's GCALL
// list does not name it. A caller gone by then leaves the TNC in command
// mode, ready for the next.
void TAKE_CONNECT(int cn, const std::string& line) {
    CLAIMLINK();
    WAITTENTHS(5);
    // The TNC's prompts since the report (more than one when it was kept
    // around a command) would otherwise open the caller's first line.
    READTNCOUTPUT(false);
    LINEBUF[cn].clear();
    TRANSMODE();
    if (!LINKON() && KINDOFTNC[cn] != KIND_DIRECT_LINE) {
        if (!TNCMODE[cn]) COMMANDMODE();
        return;
    }
    DROPTNCTALK();
    FORGETSTATION(cn);
    CONCALL[cn] = MAKEUPCALLSIGN(line);
    CALLSSID[cn] = MAKEUPCALLSSID(line);
    CONN[cn] = GCALLCHECK(CALLSSID[cn].str() + " ");
    if (!CONN[cn]) LOGOUT();
}

// One idle turn with a ready TNC. True when it did some work.
bool IDLE_TURN(int cn) {
    FWDTIMECHECK(cn);
    if (CONYESNO[cn] != 0) CONOKSET();
    if (!CLOSEBBS[cn]) {
        if (SHUTDOWNFLG) {
            SENDTNCFILE("END");
            CLOSEBBS[cn] = true;
        } else if (FWDSTART[cn] && KEPTCONNECT[cn].empty()) {  // a caller first
            FWDOUT(cn);
            CONOKSET();
            if (CRTF == cn) CRTOUTLN("Forwarding End. [" + port_digit(cn) + "]", WHITE);
        }
    }
    if (CLOSEBBS[cn]) return false;  // a closed port reads nothing more
    // A connect reported while the TNC was answering a command was kept.
    std::string line = TAKEKEPTCONNECT();
    if (line.empty()) READLINE(line);
    if (ISCONNECTREPORT(line)) TAKE_CONNECT(cn, line);
    return !line.empty();
}

}  // namespace

void PORTTASK() {
    const int cn = CN;
    RSOPEN();
    for (auto& bid : BIDSTR5[cn]) bid.clear();
    CONN[cn] = false;
    // A network channel connects after the task has started, and a TNC may be
    // powered on late or switched off for a while: the start is repeated
    // whenever the TNC is ready after an absence, however short.
    bool started = START_TNC(cn);
    CHANNELRENEWED();  // the line just set up
    for (;;) {
        bool worked = false;
        if (CONN[cn]) {
            SERVE_CALLER(cn);
            worked = true;
        } else {
            TNCCONNECTED[cn] = TNCPRESENT();
            // A device back after a gap too short to see is a new line too.
            if (CHANNELRENEWED() || TNCWASABSENT()) started = false;
            if (TNCCONNECTED[cn]) {
                if (!started && !CLOSEBBS[cn]) {
                    started = START_TNC(cn);
                    worked = true;  // one that did not get through is made again at once
                }
                // Until then the TNC is not set up to take callers.
                if (started || CLOSEBBS[cn]) worked = IDLE_TURN(cn) || worked;
            } else {
                CLOSEBBS[cn] = SHUTDOWNFLG;  // without a TNC there is nothing to close
                started = false;
            }
        }
        if (!worked) WAITING();
        NEXTTASK();
    }
}

}  // namespace sola
