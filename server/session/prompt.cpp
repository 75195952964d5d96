// MAKEPROMPT: one pass over the message index for every prompt, paced: a
// pass over 99,999 entries takes milliseconds, far more in a sanitizer
// build, and the other ports must not wait for it.
#include "server/session/prompt.h"

#include "common/soladef.h"
#include "common/stamps.h"
#include "server/core/scheduler.h"
#include "server/messages/index_state.h"

namespace sola {

std::string MAKEPROMPT(char board, std::string_view since, std::string_view call, bool& unread) {
    long total = 0;
    long fresh = 0;
    unread = false;
    PACER pace;
    for (const DIRNODE& n : MSGINDEX) {
        pace.step();
        if (!n.FUSE) continue;
        const bool to_caller = n.FTO.view() == call;
        if (n.FBOARD == board && (board != 'P' || to_caller || CN == 0)) {
            ++total;
            if (!STAMPBEFORE(n.FWRITE, since)) ++fresh;
        }
        // A killed letter can no longer be read, so it does not call for
        // the notice.
        if (n.FBOARD == 'P' && to_caller && !n.FREAD && !n.FKILL) unread = true;
    }
    return " " + std::to_string(fresh) + "/" + std::to_string(total);
}

}  // namespace sola
