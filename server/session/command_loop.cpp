// COMMANDLOOP and its dispatch table. A command line is its first character
// (a blank for an empty line), upper-cased, and the rest of the line as
// typed (a single blank when there is no rest). Commands that only the
// console has answer "*** What?" on a radio port.
#include "server/session/command_loop.h"

#include "common/case.h"
#include "common/dates.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fbb_sessions.h"
#include "server/forwarding/fwd_num.h"
#include "server/forwarding/fwd_port_dialog.h"
#include "server/forwarding/incoming_forwarding.h"
#include "server/forwarding/sid_line.h"
#include "server/messages/board_summaries.h"
#include "server/messages/header_edit.h"
#include "server/messages/killing.h"
#include "server/messages/listing.h"
#include "server/messages/message_number.h"
#include "server/messages/posting.h"
#include "server/messages/reading.h"
#include "server/session/help.h"
#include "server/session/prompt.h"
#include "server/session/sysop_challenge.h"
#include "server/session/user_commands.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"
#include "server/tnc/tnc_commands.h"

namespace sola {
namespace {

std::string port_digit() {
    return std::to_string(CN);
}

std::string board_name(char board) {
    return board >= 'A' && board <= 'Z' ? BOARDNAME[BOARDINDEX(board)].str() : std::string();
}

void send_prompt() {
    if (FWDRECV[CN]) {
        CRTOUT(CONCALL[CN] + ":", WHITE);
        SENDLINE(">");
        return;
    }
    if (!COMMODE[CN]) {
        CRTOUT(CONCALL[CN] + ":", WHITE);
        SENDLINE("Task-" + port_digit() + " >");
        return;
    }
    const char board = CURRENTBOARD[CN];
    bool unread = false;
    const std::string counts = MAKEPROMPT(board, LASTLOGIN[CN], CONCALL[CN], unread);
    SENDLINE("{" + board_name(board) + counts + "}");
    if (unread) SENDLINE(TEXT(T::PROMPT_MAIL_FOR_YOU));
    SENDLINE(CONCALL[CN] + " {Task-" + port_digit() + "/" + std::string(1, board) + "} " +
             NOWSTR() + " B,C," + (CN == 0 ? "F," : "") + "H,I,J,K,L,N,R,S >");
}

// A line beginning with "*": a partner BBS ends its session with any such
// line; a user's TNC reports the end of the link with "*** DISCONNECTED".
void report_line(const std::string& line) {
    if (FWDRECV[CN] || line == "*** DISCONNECTED")
        LOGOUT();
    else
        SENDLINE(WHAT);
}

// A partner BBS announces itself; one that offers the compressed batch
// exchange (F in its features) goes straight into it. Any other line
// beginning with "[" passes without an answer, and so does the identifier
// of a station that is no partner, unless FWDFROM ANY lets anyone forward.
void sid_line(const std::string& line) {
    std::string features;
    if (!SIDFEATURES(line, features)) return;
    if (CN != 0 && !PARTNERCALLER[CN] && !FWDFROMANY) {
        if (!SIDREFUSED[CN])
            CRTOUTLN(
                CONCALL[CN] + " sent a BBS identifier but has no FWD.MB section: served as a user",
                YELLOW);
        SIDREFUSED[CN] = true;
        return;
    }
    FWDRECV[CN] = true;
    FBBRECV[CN] = OFFERSBATCH(features);
    PARTNERKEEPSWHOLE[CN] = KEEPSMESSAGEWHOLE(line);
    if (FBBRECV[CN]) FBBIN();
}

void help_command(const std::string& arg) {
    if (arg[0] == ' ')
        HELP(std::string_view(arg).substr(1));
    else
        SENDLINE(WHAT);
}

void information_command(const std::string& arg) {
    switch (UPPERCASE(arg.substr(0, 1))[0]) {
        case ' ':
            INFORMATION();
            break;
        case 'B':
            BOARDTOTAL();
            break;
        case 'N':
            BOARDNEW();
            break;
        default:
            SENDLINE(WHAT);
            break;
    }
}

void dispatch(const std::string& line) {
    const char command = line.empty() ? ' ' : UPPERCASE(line.substr(0, 1))[0];
    const std::string arg = line.size() >= 2 ? line.substr(1) : std::string(" ");
    const bool console = CN == 0;
    switch (command) {
        case ' ':
            SENDLINE(WHAT);
            break;
        case '*':
            report_line(line);
            break;
        case '[':
            sid_line(line);
            break;
        case 'B':
            WAITTENTHS(5);
            LOGOUT();
            break;
        case 'C':
            CCOMMAND(arg);
            break;
        case 'E':
            if (console && arg != " ")
                EDITMAIL(arg);
            else
                SENDLINE(WHAT);
            break;
        case 'G':
            if (console)
                PUTMAILNUMBER(arg);
            else
                SENDLINE(WHAT);
            break;
        case 'H':
            help_command(arg);
            break;
        case 'I':
            information_command(arg);
            break;
        case 'J':
            JCOMMAND(arg);
            break;
        case 'K':
            KILLMAIL(arg);
            break;
        case 'L':
            LISTMAIL(arg);
            break;
        case 'N':
            NCOMMAND(arg);
            break;
        case 'R':
            READMAIL(arg);
            break;
        case 'S':
            if (UPPERCASE(line.substr(0, line.find_last_not_of(' ') + 1)) == "SYSOP")
                SYSOPCOMMAND();
            else
                POSTMAIL(arg, CONCALL[CN].view(), FWDRECV[CN]);
            break;
        case 'T':
            if (console)
                TNCCHECK(arg);
            else
                SENDLINE(WHAT);
            break;
        case 'F':
            if (FWDRECV[CN] && line == "F>")
                FWDREQUEST(CN);
            else if (console)
                FWDPORTDIALOG();
            else
                SENDLINE(WHAT);
            break;
        case 'Y':
            if (console)
                FWDNUMCMD(arg);
            else
                SENDLINE(WHAT);
            break;
        default:
            if (CONN[CN]) SENDLINE(WHAT);
            break;
    }
}

}  // namespace

void COMMANDLOOP() {
    std::string line;
    while (CONN[CN]) {
        if (LINKON()) {
            send_prompt();
            READLINE(line);
            // A line that arrives as the link drops is not acted on.
            if (LINKON()) {
                if (TIMEOUTFLG[CN]) {
                    SENDLINE("*** Time Out! " + NOWSTR());
                    WAITTENTHS(5);
                    line = "B";
                }
                dispatch(line);
            }
        } else {
            WAITING();
            NEXTTASK();
        }
        if (!LINKON() && CONN[CN]) LOGOUT();
    }
    --USERS;
}

}  // namespace sola
