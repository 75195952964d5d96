// The plain forwarding dialogue, this BBS on the left:
//
//   (link up)                     greeting, SID, a line ending in ">"
//   SID (batch partners only)     a prompt
//   "SB ..." / "SP ..."           "OK ..." or a refusal (read from batch partners only)
//   subject, [routing line,] text, 1Ah, CR
//                                 a prompt
//   "F>" ("@BFWD" partners)       its send lines and texts, then a line "*..."
#include "server/forwarding/fwd_dialogue.h"

#include "common/callsign.h"
#include "common/dates.h"
#include "common/numbers.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_num.h"
#include "server/forwarding/routing_line.h"
#include "server/forwarding/sid_line.h"
#include "server/messages/bid_store.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/messages/message_sender.h"
#include "server/messages/posting.h"
#include "server/tnc/channel_routines.h"
#include "server/tnc/line_protocol.h"
#include "server/tnc/logout.h"

namespace sola {
namespace {

// Limit for the whole "S" line, identifier included; FWDSENDLINE cuts what is longer.
constexpr std::size_t SENDLINEMAX = 60;
// New entries go in front, so the cut in SENDBYSB drops the oldest: "f", a six-character call and
// an old path of 50 make 57, and the last 4 go.
constexpr std::size_t FWDPATHMAX = 53;
constexpr int MAGENTA = 5;

// Text that is no number counts as 0, so a pass with an unreadable start begins at the bottom.
std::int32_t value(std::string_view number) {
    std::int32_t v = 0;
    return parse_decimal(number, v) ? v : 0;
}

// One message to the partner; true when the partner's prompt came after
// it, which counts it as delivered whether it was accepted or refused.
bool send_one(const FWDPARTNER& partner, DIRFILE& record, std::string_view top, bool& dollar) {
    const int cn = CN;
    const std::string line = FWDSENDLINE(record, partner, dollar);
    CRTOUTLN("FWD to " + CONCALL[cn] + " #" + record.MAILNUMBER + "/#" + std::string(top), MAGENTA);
    SENDLINE(line);
    WAITTENTHS(1);
    CONN[cn] = LINKON();
    // After a refusal nothing more is sent, but the prompt is still awaited below, so that the
    // next "S" line does not go out too early.
    if (WAITOK(partner)) {
        SENDLINE(record.SUBJECT);
        if (partner.FBBMODE) SENDLINE(MAKERLINE(record));
        SENDMAILTEXT(record.FILEPATH, partner.FBBMODE);
        SENDCHAR('\x1A', true);
        SENDCHAR('\r', true);
    }
    CONN[cn] = LINKON();
    bool fbb = false;
    // A line holding "*" and ending in ">" makes WAITPROMPT log out and still return true, hence
    // the second look at the link.
    return WAITPROMPT(fbb) && LINKON();
}

}  // namespace

// dollar tells the caller whether the line needed an identifier: only for a batch partner, and
// only when TOCALL or TOBBS fails as a callsign. SENDBYSB uses it to decide whether passing
// private mail may be killed.
std::string FWDSENDLINE(const DIRFILE& record, const FWDPARTNER& partner, bool& dollar) {
    std::string line =
        std::string("S") + (record.SETBOARD == 'P' ? "P" : "B") + " " + record.TOCALL.str();
    if (partner.FBBMODE) line += " @ " + record.TOBBS + record.LOCATION.str();
    line += " < " + record.FROMCALL;
    dollar = partner.FBBMODE && (!CHECKCALLSIGN(record.TOCALL) || !CHECKCALLSIGN(record.TOBBS));
    if (dollar) line += " $" + BIDOFRECORD(record);
    if (line.size() > SENDLINEMAX) line.resize(SENDLINEMAX);
    return line;
}

bool WAITPROMPT(bool& fbb) {
    const int cn = CN;
    bool prompt = false;
    std::string line;
    do {
        READLINE(line);
        // The tests below see only the features, not the raw SID. KEEPSMESSAGEWHOLE needs the full
        // line, so it comes before the replacement. fbb is written only here: the caller must set
        // it first.
        if (std::string features; SIDFEATURES(line, features)) {
            PARTNERKEEPSWHOLE[cn] = KEEPSMESSAGEWHOLE(line);
            line = features;
            fbb = OFFERSBATCH(features);
        }
        prompt = !line.empty() && line.back() == '>';
        if (line.find('*') != std::string::npos) LOGOUT();
    } while (LINKON() && !prompt && !TIMEOUTFLG[cn]);
    if (!LINKON()) {
        LOGOUT();
    } else if (TIMEOUTFLG[cn]) {
        WAITTENTHS(5);
        LOGOUT();
    }
    return prompt;
}

// The result rests on the greeting alone; a SID seen in the later wait goes into seen and is
// dropped. When the greeting offers the batch exchange no prompt is awaited, because FBBOUT makes
// the first proposal itself.
bool SENDSID(const FWDPARTNER& partner) {
    bool fbb = false;
    if (WAITPROMPT(fbb) && partner.FBBMODE) {
        SENDLINE(SIDLINE());
        if (!fbb) {
            bool seen = false;
            while (!WAITPROMPT(seen) && LINKON()) {
            }
        }
    }
    return fbb;
}

bool WAITOK(const FWDPARTNER& partner) {
    // Nothing may be read here for a plain partner: the line taken could be the prompt that
    // send_one waits for.
    if (!partner.FBBMODE) return true;
    if (!LINKON()) return false;
    std::string line;
    READLINE(line);
    if (TIMEOUTFLG[CN]) {
        WAITTENTHS(5);
        LOGOUT();
        return false;
    }
    return line.starts_with("OK");
}

void SENDBYSB(const FWDPARTNER& partner, std::string_view privstart, std::string_view bullstart) {
    WAITTENTHS(1);
    // Counted as integers: the five-digit text of 99999 + 1 would wrap.
    const std::int32_t top = value(HIGHNUMBER()) + 1;
    const std::string toptext = std::to_string(top);
    // Private mail goes first. Only that pass filters by type; the second takes whatever ISFWDMSG
    // picks from bullstart on.
    for (const bool private_pass : {true, false}) {
        const std::int32_t start = value(DECNUMBER(private_pass ? privstart : bullstart));
        for (std::int32_t k = start; k <= top && LINKON() && !SHUTDOWNFLG; ++k) {
            const std::string cur = std::to_string(k);
            DIRFILE record;
            // Read afresh for each number, so the second pass sees the paths and kill flags that
            // the first one wrote.
            if (!READDIR(cur, record) || !ISFWDMSG(record, partner) || record.KILLFLAG) continue;
            if (private_pass && record.SETBOARD != 'P') continue;
            bool dollar = false;
            // Without the prompt the record and the partner's number stay as they were, so the
            // message is not marked as forwarded.
            if (!send_one(partner, record, toptext, dollar)) continue;
            std::string path = "f" + partner.PARTNERCALL + record.FWDPATH.str();
            if (path.size() > FWDPATHMAX) path.resize(FWDPATHMAX);
            record.FWDPATH = path;
            if (private_pass) {
                // Private mail that passed through is not kept twice.
                if (record.FROMCALL != BBS_CALL.view() && !dollar) record.KILLFLAG = true;
            } else {
                // Moved after each message rather than at the end, so a link lost later does not
                // undo the progress.
                MOVEFWDNUM(partner, cur);
            }
            WRITEDIR(record, cur);
        }
    }
}

// CONN serves as the loop's own switch: a "*" line clears it while the link may still be up. It is
// set from the link again at the end, so that the caller's LOGOUT finds the true state.
void REVERSEFWD() {
    const int cn = CN;
    FWDRECV[cn] = true;
    std::string line;
    while (LINKON() && CONN[cn]) {
        CRTOUT(CONCALL[cn] + ":", WHITE);
        SENDLINE("F>");
        READLINE(line);
        if (TIMEOUTFLG[cn] && LINKON()) {
            SENDLINE("*** Time Out! " + NOWSTR());
            WAITTENTHS(5);
            LOGOUT();
        }
        CONN[cn] = LINKON();
        // An empty line only brings another "F>"; a lost link ends the loop at its test.
        if (!LINKON() || line.empty()) continue;
        if (line[0] == '*')
            CONN[cn] = false;
        else if (line[0] == 'S' || line[0] == 's')
            POSTMAIL(std::string_view(line).substr(1), CONCALL[cn], true);
    }
    CONN[cn] = LINKON();
    FWDRECV[cn] = false;
}

}  // namespace sola
