// FBBPROPOSE. The search walks the whole index, because index order is
// number text order and a lower number may still come; it reads the
// records of the candidates in runs. The answer wait ends on "FS", on the
// link going, or on the input time-out. What the partner defers is left
// out of the later searches of the exchange. The subject and the text go
// out in the form that the partner's software keeps whole.
#include "server/forwarding/fbb_propose.h"

#include <string>
#include <vector>

#include "common/case.h"
#include "common/numbers.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_hangup.h"
#include "server/forwarding/fwd_pause.h"
#include "server/forwarding/proposal_line.h"
#include "server/forwarding/routing_line.h"
#include "server/messages/message_index.h"
#include "server/messages/message_sender.h"
#include "server/messages/record_runs.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"

namespace sola {

namespace {

// A partner BBS keeps this many bytes of a subject; the cut here never
// splits a two-byte character, which the partner's cut could.
constexpr std::size_t SUBJECTKEPT = 60;

std::string keptsubject(std::string_view subject) {
    std::size_t end = 0;
    for (std::size_t at = 0; at < subject.size();) {
        const bool twobyte =
            ISKANJI1(static_cast<unsigned char>(subject[at])) && at + 1 < subject.size();
        at += twobyte ? 2 : 1;
        if (at > SUBJECTKEPT) break;
        end = at;
    }
    return std::string(subject.substr(0, end));
}

}  // namespace

std::size_t CHOOSEBLOCK(const FWDPARTNER& partner, std::string_view start,
                        const std::set<std::int32_t>& deferred, FBBBLOCK& block) {
    block = EMPTYBLOCK();
    std::int32_t s = 0;
    parse_decimal(start, s);
    std::vector<NUMSTR> candidates;
    PACER pace;
    for (const DIRNODE& n : MSGINDEX) {
        pace.step();
        std::int32_t k = 0;
        if (!parse_decimal(n.FNUMBER, k) || k < s || (n.FBOARD == 'P' && n.FREAD) ||
            deferred.contains(k) || !MAYBEFWDMSG(n, partner))
            continue;
        candidates.push_back(n.FNUMBER);
    }
    std::set<std::int32_t> notwaiting;  // read, and not for the partner
    VISITRECORDS(candidates, [&](const NUMSTR& number, const DIRFILE& r) {
        if (!block.ROOM || SHUTDOWNFLG) return false;
        std::int32_t k = 0;
        parse_decimal(number, k);
        if (ISFWDMSG(r, partner))
            PLACEINBLOCK(block, r, k);
        else
            notwaiting.insert(k);
        return true;
    });
    const std::size_t count = SORTBLOCK(block);
    std::set<std::int32_t> offered;
    for (std::size_t i = 0; i < count; ++i) {
        std::int32_t k = 0;
        if (parse_decimal(block.SLOT[i].MAILNUMBER, k)) offered.insert(k);
    }
    for (const NUMSTR& c : candidates) {
        std::int32_t k = 0;
        parse_decimal(c, k);
        if (!offered.contains(k) && !notwaiting.contains(k) &&
            (block.LEFTOUT == 0 || k < block.LEFTOUT))
            block.LEFTOUT = k;
    }
    return count;
}

void FBBPROPOSE(const FWDPARTNER& partner, NUMSTR& start, bool theyDone, bool& weDone,
                FBBSENT& sent) {
    sent.NUMBER.fill("0");
    sent.FLAG.fill(false);
    sent.LEFTOUT = 0;
    FBBBLOCK block;
    // Counted after the sort, so that a lone message numbered 99999 never
    // makes an empty block.
    const std::size_t count = CHOOSEBLOCK(partner, start, sent.DEFERRED, block);
    weDone = count == 0;
    if (weDone) {
        if (theyDone) {
            SENDLINE("FQ");
            FWDHANGUP();
        } else {
            SENDLINE("FF");
        }
        return;
    }

    start = block.SLOT[count - 1].MAILNUMBER;
    for (std::size_t i = 0; i < count; ++i) {
        const DIRFILE& r = block.SLOT[i];
        if (r.SETBOARD != 'P') start = r.MAILNUMBER;
        CRTOUT(r.MAILNUMBER + " ", WHITE);
        SENDLINE(PROPOSALLINE(r));
    }
    // The next block starts no higher than what this one left out.
    std::int32_t next = 0;
    if (block.LEFTOUT > 0 && parse_decimal(start, next) && block.LEFTOUT < next)
        start = std::to_string(block.LEFTOUT);
    sent.LEFTOUT = block.LEFTOUT;
    SENDLINE("F>");

    // Read whole: a resume offset may follow any of the letters.
    std::string answer;
    do {
        READLINE(answer);
    } while (LINKON() && !answer.starts_with("FS") && !TIMEOUTFLG[CN]);
    if (TIMEOUTFLG[CN]) FWDHANGUP();
    if (!PARTNERLINKED()) return;

    const std::vector<ANSWER> verdicts =
        READANSWER(answer.size() > 3 ? std::string_view(answer).substr(3) : "", count);
    for (std::size_t i = 0; i < count && PARTNERLINKED(); ++i) {
        const DIRFILE& slot = block.SLOT[i];
        if (verdicts[i] == ANSWER::DEFERRED) {
            // Offered again only in the next run: a partner that keeps
            // deferring must not hold the exchange open.
            std::int32_t k = 0;
            if (parse_decimal(slot.MAILNUMBER, k)) sent.DEFERRED.insert(k);
        } else if (verdicts[i] == ANSWER::REFUSED) {
            sent.NUMBER[i] = slot.MAILNUMBER;
        } else {
            FWDPAUSE(5);
            DIRFILE r;
            if (!READDIR(slot.MAILNUMBER, r)) r = slot;
            sent.FLAG[i] = true;
            const bool whole = PARTNERKEEPSWHOLE[CN];
            SENDLINE(whole ? r.SUBJECT.str() : keptsubject(r.SUBJECT));
            SENDLINE(MAKERLINE(r));
            FWDPAUSE(2);
            SENDBATCHTEXT(r.FILEPATH, whole);
            // A link lost in the text has been logged out: the end bytes
            // would reach the TNC's command interpreter.
            if (LINKON()) {
                SENDCHAR('\x1a', false);
                SENDCHAR('\r', false);
            }
            FWDPAUSE(5);
            if (LINKON())
                sent.NUMBER[i] = r.MAILNUMBER;
            else
                LOGOUT();
        }
    }
}

}  // namespace sola
