// FBBRECEIVE. The partner's turn is read up to five proposals and its "F>";
// the answer screens each proposal through the reject or accept list and
// the identifier store; the accepted texts arrive one after another into
// temporary files of their own, and are filed only after the whole block
// has been read, so that a link lost in mid-block files nothing twice.
#include "server/forwarding/fbb_receive.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/callsign.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_hangup.h"
#include "server/forwarding/fwd_num.h"
#include "server/forwarding/proposal_line.h"
#include "server/forwarding/reject_list.h"
#include "server/messages/bid_store.h"
#include "server/messages/board_rules.h"
#include "server/messages/message_file.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/messages/message_text.h"
#include "server/messages/unfiled_numbers.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"

namespace sola {

std::string BATCHTEMPPATH(std::string_view number, std::size_t k) {
    return MSGDIRPATH(number) + "TMP" + std::to_string(CN) + static_cast<char>('A' + k);
}

namespace {

// The partner's start number after a message was handled: that number,
// but never past one deferred in this exchange or left out of the block,
// which must still be found.
std::string handledupto(const FBBSENT& sent, std::string_view number) {
    std::int32_t k = 0;
    if (!parse_decimal(number, k)) return std::string(number);
    std::int32_t upto = k;
    if (!sent.DEFERRED.empty()) upto = std::min(upto, *sent.DEFERRED.begin());
    if (sent.LEFTOUT > 0) upto = std::min(upto, sent.LEFTOUT);
    return std::to_string(upto);
}

// "f" (sent) or "c" (refused) and the partner in front of the path; a
// message killed meanwhile stays killed.
void markblock(const FWDPARTNER& partner, const FBBSENT& sent) {
    for (std::size_t k = 0; k < BLOCKSIZE; ++k) {
        if (sent.NUMBER[k] == "0") continue;
        DIRFILE r;
        if (!READDIR(sent.NUMBER[k], r)) continue;
        if (r.SETBOARD != 'P') MOVEFWDNUM(partner, handledupto(sent, sent.NUMBER[k]));
        if (sent.FLAG[k]) {
            // Private mail that only passed through here is done with.
            r.KILLFLAG = r.KILLFLAG || (r.SETBOARD == 'P' && r.FROMCALL != BBS_CALL.view() &&
                                        CHECKCALLSIGN(r.TOCALL) && CHECKCALLSIGN(r.TOBBS));
            r.FWDPATH = "f" + partner.PARTNERCALL + r.FWDPATH;
        } else {
            r.FWDPATH = "c" + partner.PARTNERCALL + r.FWDPATH;
        }
        WRITEDIR(r, sent.NUMBER[k]);
    }
}

// Whether the proposal's size passes MAXSIZE: such a text would only be
// read to be dropped.
bool toolong(const DIRFILE& proposal) {
    std::int32_t size = 0;
    return MAXSIZEKB > 0 && parse_decimal(proposal.SIZE.view(), size) && size > MAXSIZEKB * 1024;
}

// One letter per proposal: "+" take it, "-" refuse it, "=" not now.
std::string answer(const std::array<DIRFILE, BLOCKSIZE>& proposals, std::size_t count) {
    std::string letters = "-----";
    for (std::size_t k = 0; k < count; ++k) {
        const bool screened = REJECTMODE == 1 || REJECTMODE == 2;
        // Without an identifier a proposal cannot be told from another.
        if (!proposals[k].MAILBID.empty() && !toolong(proposals[k]) &&
            (!screened || REJECTCHECK(proposals[k])))
            letters[k] = '+';
    }
    return BIDDUPS(CN, letters).substr(0, count);
}

// After the input time-out the connection ends, unless the reader of the
// text has logged out already.
bool timedout() {
    if (!TIMEOUTFLG[CN]) return false;
    if (CONN[CN]) FWDHANGUP();
    return true;
}

}  // namespace

void FBBRECEIVE(const FWDPARTNER& partner, bool& theyDone, const FBBSENT& sent) {
    const int cn = CN;
    std::array<DIRFILE, BLOCKSIZE> proposals{};
    std::array<bool, BLOCKSIZE> received{};
    FWDRECV[cn] = true;
    const bool up = LINKON();
    bool protoerr = false;

    // The partner's lines, up to five proposals, its "F>", "FF" or "FQ".
    std::size_t i = 0;  // lines read
    bool isend = false;
    bool isfq = false;
    do {
        CRTOUT(partner.PARTNERCALL + ":", WHITE);
        std::string line;
        READLINE(line);
        if (line.size() > PROPOSALMAX) line.resize(PROPOSALMAX);
        const PROPOSALKIND kind = PROPOSALKINDOF(line);
        isend = kind == PROPOSALKIND::ENDOFBLOCK;
        const bool isff = !LINKON() || kind == PROPOSALKIND::NOMORE;
        isfq = !LINKON() || kind == PROPOSALKIND::QUIT;
        PARSEPROPOSAL(line, proposals[i]);
        BIDSTR5[cn][i] = proposals[i].MAILBID;
        const bool notf = !line.starts_with('F');
        if ((i == 0 && isend) || notf) {
            SENDLINE("*** Protocol Error");
            LOGOUT();
            protoerr = notf;
            theyDone = true;  // the link is gone: nothing more comes
        } else {
            if (kind == PROPOSALKIND::QUIT) LOGOUT();
            theyDone = isff || isfq;
        }
        ++i;
    } while (i < BLOCKSIZE && !isend && !theyDone);

    if (!protoerr && up) markblock(partner, sent);

    // A lost link still needs its logout; after "FQ" it has been done.
    if (isfq && CONN[cn]) FWDHANGUP();
    if (!theyDone) {
        if (isend) {
            --i;  // the "F>" line is no proposal
        } else {
            std::string end;  // the "F>" after five proposals
            READLINE(end);
        }
        const std::string letters = answer(proposals, i);
        SENDLINE("FS " + letters);

        NUMBERHOLD hold;  // until the block is filed
        for (std::size_t k = 0; k < i && PARTNERLINKED(); ++k) {
            if (letters[k] != '+') continue;
            DIRFILE& r = proposals[k];
            r.MAILNUMBER = hold.take();
            r.RDATE = TODAYSTR();
            r.RTIME = NOWSTR();
            r.SMARK1 = 0;
            r.FILEPATH = BATCHTEMPPATH(r.MAILNUMBER, k);
            if (timedout()) break;
            std::string subject;
            READLINE(subject);
            r.SUBJECT = subject;
            if (subject.find("*** DISCONNECTED") != std::string::npos) CONN[cn] = false;
            if (timedout()) break;
            // Without a free number (or one the disk let us take) the text
            // is still read, and dropped.
            int diskerr = 0;
            const bool numbered = r.MAILNUMBER != "-1" && !r.MAILNUMBER.empty();
            received[k] = LINKON() && GETMAILTEXT(r, true, r.FILEPATH, diskerr) && numbered;
            if (!numbered) platform::remove_file(r.FILEPATH);
            if (timedout()) break;
        }

        for (std::size_t k = 0; k < i; ++k) {
            DIRFILE& r = proposals[k];
            if (!received[k] || letters[k] != '+' || !FILEEXIST(r.FILEPATH)) continue;
            const std::string temp = r.FILEPATH;
            const std::string final = MSGFILEPATH(r.MAILNUMBER);
            if (final.empty()) continue;  // all 27 names of the number are taken
            // A message the disk refuses is dropped whole; the console has
            // been told, and its identifier stays unfiled for a later offer.
            if (!PUTMAILFILE(temp, final, r, true)) continue;
            r.KILLFLAG = false;
            r.DUSE = true;
            r.FILEPATH = final;
            r.FWDFLAG = r.TOBBS != BBS_CALL.view();
            r.READFLAG = false;
            if (!WRITEDIR(r, r.MAILNUMBER)) {
                platform::remove_file(final);
                continue;
            }
            if (!BIDAPPEND(r.MAILBID)) {
                r.KILLFLAG = true;
                r.DUSE = false;
                WRITEDIR(r, r.MAILNUMBER);  // in place: takes no new space
                platform::remove_file(final);
                continue;
            }
            REMAKENUMBER[cn] = r.MAILNUMBER;
            SETBOARDS(1);
        }
    }

    RELEASEBIDS(cn);
    DFREE = platform::free_bytes(platform::host_path(PATH_DAT));
}

}  // namespace sola
