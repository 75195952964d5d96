// KILLMAIL. The answer is kept from a partner while this port runs an
// outgoing forwarding, where it would read as part of the exchange.
#include "server/messages/killing.h"

#include <cerrno>
#include <string>

#include "common/case.h"
#include "common/soladef.h"
#include "common/texts.h"
#include "server/core/file_faults.h"
#include "server/messages/message_access.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/tnc/line_protocol.h"

namespace sola {

void KILLMAIL(std::string_view argument) {
    const std::string arg = UPPERCASE(argument);
    if (arg.size() < 2 || arg[0] != ' ') {
        SENDLINE(WHAT);
        return;
    }
    const std::string number = SETNUMBER(arg).str();
    std::string reply = "*** #" + number;
    char board = 0;
    LASTSTR written;
    DIRFILE record;
    if (!LOOKUPINDEX(number, board, written)) {
        reply += TEXT(T::READ_NOT_FOUND);
    } else if (READDIR(number, record) && MAYSEE(record)) {
        record.KILLFLAG = true;
        reply = WRITEDIR(record, number) ? reply + TEXT(T::KILL_DONE) : NOTSAVED(errno);
    } else {
        reply += TEXT(T::KILL_REFUSED);
    }
    if (CN == 0 || !FWDSTART[CN]) SENDLINE(reply);
}

}  // namespace sola
