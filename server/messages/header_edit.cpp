// EDITMAIL shows the record after every edit and stores it once, at the
// end, always with FWDFLAG set: editing is how a message is sent on its
// way again, so even an edit that changed nothing offers it to forwarding.
#include "server/messages/header_edit.h"

#include <cerrno>
#include <string>

#include "common/case.h"
#include "common/soladef.h"
#include "server/core/file_faults.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"

namespace sola {
namespace {

// EDITMAIL reads one record into memory, then shows it, takes a line and hands it to EDITCOMMAND
// until that returns false. The edits gather in this copy, and the directory file is written only
// after the loop. Leaving with Q therefore stores the edits too; there is no way to drop them.
void show(const DIRFILE& r, std::string_view number) {
    CRTOUT("#" + std::string(number), GREEN);
    CRTOUTLN(" from: " + r.FROMCALL.str(), CYAN);
    CRTOUTLN("To: " + r.TOCALL.str() + "@" + r.TOBBS.str() + r.LOCATION.str(), CYAN);
    if (r.SMARK1 != 0) CRTOUT("Holded ", RED);
    if (r.KILLFLAG) CRTOUT("Killed ", RED);
    if (r.SMARK1 != 0 || r.KILLFLAG) CRTOUTLN("", WHITE);
    CRTOUTLN("Path: " + r.FWDPATH.str(), GREEN);
    CRTOUTLN("Command= T,B,L,C,H,K,Q (T CALL, B BBS, L HLOC, C PATH, HOLD, KILL, QUIT)", WHITE);
}

}  // namespace

bool EDITCOMMAND(DIRFILE& r, std::string_view line) {
    if (line.empty() || line[0] == 'Q') return false;
    // The value starts at the third byte, whatever the second is: "T JA1ABC" gives "JA1ABC". A
    // lone "T" gives an empty value, which clears the field; the min keeps substr from throwing on
    // so short a line.
    const std::string_view value = line.substr(std::min<std::size_t>(2, line.size()));
    switch (line[0]) {
        case 'T':
            r.TOCALL = value;
            break;
        case 'B':
            r.TOBBS = value;
            break;
        case 'L':
            r.LOCATION = value;
            break;
        case 'C': {
            std::string path = r.FWDPATH.str();
            // Matches text, not whole path entries: with "AB1 AB12", "C AB1" leaves " AB12". Text
            // that is not found leaves the path as it was.
            const std::size_t at = value.empty() ? std::string::npos : path.find(value);
            if (at != std::string::npos) path.erase(at, value.size());
            r.FWDPATH = path;
            break;
        }
        case 'H':
            r.SMARK1 = r.SMARK1 != 0 ? 0 : 1;
            break;
        case 'K':
            r.KILLFLAG = !r.KILLFLAG;
            break;
        default:
            break;
    }
    return true;
}

void EDITMAIL(std::string_view argument) {
    const std::string number = SETNUMBER(argument).str();
    DIRFILE record;
    // READDIR also fails for a slot that is not in use, so a free slot cannot be edited.
    if (!READDIR(number, record)) {
        CRTOUTLN("*** Unkown Number #" + number, RED);
        return;
    }
    std::string line;
    do {
        show(record, number);
        READLINE(line);
        // EDITCOMMAND knows capital letters only, and this also stores the typed values in
        // capitals.
        line = UPPERCASE(line);
    } while (EDITCOMMAND(record, line));
    record.FWDFLAG = true;
    // WRITEDIR sets errno again just before it returns false, so the cause is still there for
    // NOTSAVED.
    if (!WRITEDIR(record, number)) SENDLINE(NOTSAVED(errno));
}

}  // namespace sola
