// The searches walk the message index and read each candidate's record,
// yielding after each read, so they interleave with the other ports.
#include "server/forwarding/fwd_search.h"

#include <string>
#include <vector>

#include "common/numbers.h"
#include "server/forwarding/fwd_num.h"
#include "server/messages/index_state.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"

namespace sola {
namespace {

std::int32_t value(std::string_view number) {
    std::int32_t v = 0;
    return parse_decimal(number, v) ? v : 0;
}

}  // namespace

bool FWDSCAN(const FWDPARTNER& partner, NUMSTR& first, NUMSTR& second) {
    const std::int32_t low = value(SETNUMBER(GETFWDNUM(partner)));
    NUMSTR pend = SETNUMBER(HIGHNUMBER());
    bool found = false;
    // The candidates are taken in one pass without yielding: the reads
    // below yield, and the expiry may drop index entries meanwhile.
    std::vector<NUMSTR> candidates;
    const std::int32_t top = value(pend);
    for (const DIRNODE& e : MSGINDEX) {
        const std::int32_t k = value(e.FNUMBER);
        if (k <= top && k >= low && !e.FKILL && e.FUSE && !(e.FBOARD == 'P' && e.FREAD))
            candidates.push_back(e.FNUMBER);
    }
    for (const NUMSTR& number : candidates) {
        if (value(number) > value(pend)) continue;
        DIRFILE record;
        if (READDIR(number, record) && ISFWDMSG(record, partner)) {
            pend = number;
            found = true;
        }
    }
    first = pend;
    second = pend;
    PUTFWDNUM(partner, DECNUMBER(pend));
    return (found || INLIST("@FWD", partner.ATLIST)) && !SHUTDOWNFLG;
}

bool FWDNEXT(const FWDPARTNER& partner, NUMSTR& privstart, NUMSTR& bullstart) {
    NUMSTR n = SETNUMBER(GETFWDNUM(partner));
    privstart = n;
    bullstart = n;
    const NUMSTR high = SETNUMBER(HIGHNUMBER());
    bool found = false;
    bool past = false;
    // Counted as an integer: the five-digit text of 99999 + 1 would wrap.
    for (std::int32_t k = value(n); !SHUTDOWNFLG; ++k) {
        if (k > value(high)) {
            past = true;
            break;
        }
        n = std::to_string(k);
        DIRFILE record;
        if (READDIR(n, record) && ISFWDMSG(record, partner)) {
            found = true;
            (record.SETBOARD == 'P' ? privstart : bullstart) = DECNUMBER(n);
            break;
        }
    }
    if (past) {
        PUTFWDNUM(partner, high);
        privstart = high;
        bullstart = high;
    }
    return (found || INLIST("@FWD", partner.ATLIST)) && !SHUTDOWNFLG;
}

}  // namespace sola
