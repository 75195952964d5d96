// The searches take their candidates from the message index, leaving out
// what the index already rules out, and read the candidates' records in
// runs, yielding after each run, so they interleave with the other ports.
#include "server/forwarding/fwd_search.h"

#include <string>
#include <vector>

#include "common/numbers.h"
#include "server/core/scheduler.h"
#include "server/forwarding/fwd_num.h"
#include "server/messages/index_state.h"
#include "server/messages/message_index.h"
#include "server/messages/message_number.h"
#include "server/messages/record_runs.h"
#include "server/messages/unfiled_numbers.h"

namespace sola {
namespace {

std::int32_t value(std::string_view number) {
    std::int32_t v = 0;
    return parse_decimal(number, v) ? v : 0;
}

}  // namespace

bool FWDSCAN(const FWDPARTNER& partner, NUMSTR& first, NUMSTR& second) {
    const FILINGWATCH watch;
    const std::int32_t low = value(SETNUMBER(GETFWDNUM(partner)));
    NUMSTR pend = SETNUMBER(HIGHNUMBER());
    bool found = false;
    // The candidates are noted in a paced pass and read by number later:
    // an entry may change meanwhile, and its record is then read as it is.
    std::vector<NUMSTR> candidates;
    const std::int32_t top = value(pend);
    PACER pace;
    for (const DIRNODE& e : MSGINDEX) {
        pace.step();
        const std::int32_t k = value(e.FNUMBER);
        if (k <= top && k >= low && !(e.FBOARD == 'P' && e.FREAD) && MAYBEFWDMSG(e, partner))
            candidates.push_back(e.FNUMBER);
    }
    VISITRECORDS(candidates, [&](const NUMSTR& number, const DIRFILE& record) {
        if (value(number) <= value(pend) && ISFWDMSG(record, partner)) {
            pend = number;
            found = true;
        }
        return true;
    });
    first = pend;
    second = pend;
    MOVEFWDNUM(partner, DECNUMBER(pend));
    return (found || INLIST("@FWD", partner.ATLIST)) && !SHUTDOWNFLG;
}

bool FWDNEXT(const FWDPARTNER& partner, NUMSTR& privstart, NUMSTR& bullstart) {
    const FILINGWATCH watch;
    NUMSTR n = SETNUMBER(GETFWDNUM(partner));
    privstart = n;
    bullstart = n;
    const NUMSTR high = SETNUMBER(HIGHNUMBER());
    bool found = false;
    // Every number from n up to high, as READDIR finds them; counted as an
    // integer: the five-digit text of 99999 + 1 would wrap.
    std::vector<NUMSTR> numbers;
    PACER pace;
    for (std::int32_t k = value(n); k <= value(high); ++k) {
        pace.step();
        const NUMSTR number = std::to_string(k);
        const DIRNODE* e = INDEXENTRY(number);
        if (e != nullptr && MAYBEFWDMSG(*e, partner)) numbers.push_back(number);
    }
    const bool past = VISITRECORDS(numbers,
                                   [&](const NUMSTR& number, const DIRFILE& record) {
                                       if (SHUTDOWNFLG) return false;
                                       if (!ISFWDMSG(record, partner)) return true;
                                       found = true;
                                       (record.SETBOARD == 'P' ? privstart : bullstart) =
                                           DECNUMBER(number);
                                       return false;
                                   }) &&
                      !SHUTDOWNFLG;
    if (past) {
        MOVEFWDNUM(partner, high);
        privstart = high;
        bullstart = high;
    }
    return (found || INLIST("@FWD", partner.ATLIST)) && !SHUTDOWNFLG;
}

}  // namespace sola
