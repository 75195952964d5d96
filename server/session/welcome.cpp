// WELCOME: counts the session, lets the console follow it, logs the user in
// through the user database and greets. Every session starts with the
// system identifier line, which tells a partner BBS what this one offers
// (F: batch forwarding, H: routing lines, $: bulletin identifiers).
#include "server/session/welcome.h"

#include <string>

#include "common/console.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "server/forwarding/sid_line.h"
#include "server/messages/board_counts.h"
#include "server/messages/message_number.h"
#include "server/session/users.h"
#include "server/tnc/line_protocol.h"

namespace sola {

void WELCOME() {
    const int cn = CN;
    USERS = static_cast<std::uint8_t>(USERS + 1);
    FWDRECV[cn] = false;
    CRTF = CONN[0] ? 0 : static_cast<std::uint8_t>(cn);  // the sysop's own session wins
    SHOWBANK(TEXTBANKNUMBER);
    if (!CONN[cn]) return;

    std::string last;
    USEROP(last, USERLOGIN);  // login: sets COMMODE and CURRENTBOARD, gives the previous login
    LASTLOGIN[cn] = last;
    NEXTNUMBER[cn] = INCNUMBER(HIGHNUMBER().view());

    SENDLINE(SIDLINE());
    if (COMMODE[cn] == EXPARTMODE) return;
    const std::string digit(1, static_cast<char>('0' + cn));
    SENDLINE("Wellcome to " + BBS_CALL + " Port{" + digit + "}");
    SENDLINE(TEXT(T::WELCOME_LAST_LOGIN) + SHOWDATE(LASTLOGIN[cn].view()));
    SENDLINE(TEXT(T::WELCOME_MESSAGES) + COUNTMAIL());
    SENDLINE(TEXT(T::WELCOME_USERS_BEFORE) + static_cast<char>('0' + USERS) +
             TEXT(T::WELCOME_USERS_AFTER));
    const std::string boards = NEWBOARDS(LASTLOGIN[cn].view());
    if (boards.empty()) return;
    if (boards.find('P') != std::string::npos) SENDLINE(TEXT(T::WELCOME_MAIL_FOR_YOU));
    SENDLINE(boards + TEXT(T::WELCOME_NEW_BOARDS));
}

}  // namespace sola
