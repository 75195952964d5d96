// POSTMAIL reserves the number at once with a killed record, before its
// first yield, so that a second task posting at the same moment gets
// another number and slot. Only a text that arrived whole becomes a live
// message; otherwise the killed reservation stays for expiry to purge. A
// posting the disk cannot take leaves nothing: no file, no record in use,
// its number given back, and the caller told.
#include "server/messages/posting.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/case.h"
#include "common/dates.h"
#include "common/soladef.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"
#include "server/core/file_faults.h"
#include "server/core/scheduler.h"
#include "server/messages/bid_store.h"
#include "server/messages/board_rules.h"
#include "server/messages/message_access.h"
#include "server/messages/message_file.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/messages/message_text.h"
#include "server/messages/send_line.h"
#include "server/messages/unfiled_numbers.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"

namespace sola {
namespace {

constexpr int UPLOAD_YIELD_LINES = 10;

// The identifier BIDCHECK puts in flight on the port is released however the
// posting ends, and only after it has been filed: left there, it would make
// every other port defer that bulletin for as long as the server runs.
struct InFlightBid {
    ~InFlightBid() { RELEASEBIDS(CN); }
};

bool forwarding() {
    return FWDSTART[CN] || FWDRECV[CN];
}

std::string basename(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/:");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The console's upload: the file's first line is the subject, the rest the
// text, below the plain header (which the mail-box layout keeps as well).
bool upload(std::string_view line, DIRFILE& record, const std::string& tempname, int& diskerr) {
    const std::string name = UPLOADNAME(line);
    const std::string upper = UPPERCASE(name);
    if (upper.ends_with(".COM") || upper.ends_with(".EXE") || !FILEEXIST(name)) {
        CRTOUTLN("*** file not found " + name, RED);
        return false;
    }
    record.MAILBID = basename(name);
    platform::TextLines in(name);
    std::string text;
    in.next(text);
    record.SUBJECT = text;
    CRTOUT("Subject: ", WHITE);
    CRTOUTLN(record.SUBJECT.view(), CYAN);

    std::string body = PLAINHEADER(record);
    int count = 0;
    while (in.next(text)) {
        body += text + "\r\n";
        if (++count % UPLOAD_YIELD_LINES == 0) NEXTTASK();
    }
    body += FOOTER();
    if (!PUTTEXTFILE(tempname, body, diskerr)) return false;
    CRTOUTLN("Read complete form " + name, GREEN);
    record.SIZE = FILESIZETEXT(tempname).view();
    record.FWDPATH.clear();
    return true;
}

// Asks for the subject (a partner gets its go-ahead instead) and reads it.
void asksubject(DIRFILE& record, bool fwdmode, const BIDSTR& bid) {
    if (fwdmode)
        SENDLINE(record.SETBOARD == 'P' ? std::string("OK") : "OK " + bid.str());
    else
        SENDLINE("Subject:");
    if (!LINKON()) return;
    std::string subject;
    READLINE(subject);
    record.SUBJECT = subject;
    if (TIMEOUTFLG[CN]) {
        if (forwarding()) SENDLINE("*** Time Out! " + NOWSTR());
        WAITTENTHS(5);
        LOGOUT();
    }
    if (subject.find("*** DISCONNECTED") != std::string::npos) CONN[CN] = false;
    if (!fwdmode && LINKON()) SENDLINE("Pse Message #" + record.MAILNUMBER.str());
}

}  // namespace

void POSTMAIL(std::string_view text, std::string_view caller, bool fwdmode) {
    const std::string line = UPPERCASE(text);
    const bool upload_form = line.find(" << ") != std::string::npos;
    if (line.size() < 2 || (line[0] != 'B' && line[0] != 'P') || line[1] != ' ' ||
        (upload_form && CN != 0)) {
        SENDLINE(SYNTAXERROR);
        return;
    }
    NUMBERHOLD hold;  // until the posting is filed or given up
    const NUMSTR number = hold.take();
    if (number == "-1") {  // every number is held by a stored message
        SENDLINE("NO - Message base full");
        return;
    }
    if (number.empty()) {  // SOLA.NUM could not be written
        SENDLINE(NOTSAVED(errno));
        return;
    }
    REMAKENUMBER[CN] = number;
    const std::string tempname = TEMPFILEPATH(number);

    DIRFILE record;
    record.MAILNUMBER = number;
    record.KILLFLAG = true;
    record.DUSE = true;
    record.RDATE = TODAYSTR();
    record.RTIME = NOWSTR();
    record.FROMBBS = BBS_CALL.view();
    record.SMARK1 = 0;
    record.SMARK2 = 1;
    record.SETBOARD = line[0] == 'P' ? 'P' : DEFBOARD;
    SPLITSEND(caller, line, record);
    if (!MAYROUTE()) record.FROMCALL = caller.substr(0, 6);  // " < " names no one else
    if (!WRITEDIR(record, number)) {
        const int err = errno;
        RETURNNUMBER();
        SENDLINE(NOTSAVED(err));
        return;
    }
    record.ODATE = TODAYSTR();
    record.OTIME = NOWSTR();

    bool posted = false;
    int diskerr = 0;
    const InFlightBid inflight;
    if (upload_form) {
        posted = upload(line, record, tempname, diskerr);
    } else {
        // The number goes back; its slot is freed with it, since a number
        // still held by a record in use is never handed out.
        const auto refuse = [&](const std::string& answer) {
            SENDLINE(answer);
            record.DUSE = false;
            WRITEDIR(record, number);
            RETURNNUMBER();
            DFREE = platform::free_bytes(platform::host_path(PATH_DAT));
        };
        // Taken ahead of time, our own identifier of a later number would
        // make every partner refuse that message as known.
        if (!MAYROUTE() && OWNDEFAULTBID(LINEBID(line))) {
            refuse("NO - BID of this BBS's own form (number_" + BBS_CALL + ")");
            return;
        }
        BIDSTR bid;
        if (!BIDCHECK(line, bid, number)) {
            refuse("NO - Duplicate BID");
            return;
        }
        asksubject(record, fwdmode, bid);
        record.MAILBID = bid;
        posted = LINKON() && GETMAILTEXT(record, fwdmode, tempname, diskerr);
    }

    const std::string finalname = posted ? MSGFILEPATH(number) : std::string();
    if (posted && !finalname.empty()) {
        record.FWDFLAG = !record.TOBBS.empty();
        record.KILLFLAG = false;
        record.READFLAG = false;
        record.FILEPATH = finalname;
        record.SMARK2 = 0;
        // The file first, so that no reader ever meets a live record
        // whose file is not there yet.
        if (!PUTMAILFILE(tempname, finalname, record, fwdmode)) {
            diskerr = errno;
        } else if (!WRITEDIR(record, number)) {
            diskerr = errno;
            platform::remove_file(finalname);
        } else {
            SETBOARDS(1);
            if (!BIDAPPEND(record.MAILBID)) {
                diskerr = errno;
                platform::remove_file(finalname);
            }
        }
    }
    if (diskerr != 0) {
        // Nothing of a posting the disk refused stays: its files are gone,
        // and its slot is freed in place, which takes no new space.
        record.KILLFLAG = true;
        record.DUSE = false;
        WRITEDIR(record, number);
        RETURNNUMBER();
        SENDLINE(NOTSAVED(diskerr));
    }
    DFREE = platform::free_bytes(platform::host_path(PATH_DAT));
}

}  // namespace sola
