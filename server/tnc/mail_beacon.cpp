// MAILFORLIST walks the in-memory message index, paced: private mail for
// this BBS, neither read nor killed, and not for the sysop or the white
// pages. The callsigns are copied: an entry may change at a yield.
#include "server/tnc/mail_beacon.h"

#include <algorithm>
#include <vector>

#include "common/soladef.h"
#include "server/core/scheduler.h"
#include "server/messages/index_state.h"

namespace sola {

std::string MAILFORLIST() {
    std::vector<std::string> calls;
    std::string list;
    PACER pace;
    for (const DIRNODE& n : MSGINDEX) {
        pace.step();
        if (!n.FUSE || n.FBOARD != 'P' || n.FREAD || n.FKILL) continue;
        if (n.FTO == "SYSOP" || n.FTO == "WP") continue;
        if (n.FTOBBS != BBS_CALL.view()) continue;
        // Whole callsigns: QA1AB still counts when QA1ABC is listed already.
        if (std::find(calls.begin(), calls.end(), n.FTO.view()) != calls.end()) continue;
        calls.emplace_back(n.FTO.view());
        list += ' ';
        list += n.FTO.view();
    }
    return list.empty() ? " none" : list;
}

}  // namespace sola
