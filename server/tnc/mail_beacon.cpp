// MAILFORLIST walks the in-memory message index: private mail for this BBS,
// neither read nor killed, and not for the sysop or the white pages.
#include "server/tnc/mail_beacon.h"

#include <algorithm>
#include <vector>

#include "common/soladef.h"
#include "server/messages/index_state.h"

namespace sola {

std::string MAILFORLIST() {
    std::vector<std::string_view> calls;
    std::string list;
    for (const DIRNODE& n : MSGINDEX) {
        if (!n.FUSE || n.FBOARD != 'P' || n.FREAD || n.FKILL) continue;
        if (n.FTO == "SYSOP" || n.FTO == "WP") continue;
        if (n.FTOBBS != BBS_CALL.view()) continue;
        // Whole callsigns: QA1AB still counts when QA1ABC is listed already.
        if (std::find(calls.begin(), calls.end(), n.FTO.view()) != calls.end()) continue;
        calls.push_back(n.FTO.view());
        list += ' ';
        list += n.FTO.view();
    }
    return list.empty() ? " none" : list;
}

}  // namespace sola
