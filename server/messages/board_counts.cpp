// COUNTMAIL and NEWBOARDS: both read only the in-memory index, in paced
// passes. The index entry carries the addressee, so private mail for the
// caller is found without reading its directory record.
#include "server/messages/board_counts.h"

#include <array>

#include "common/soladef.h"
#include "common/stamps.h"
#include "server/core/scheduler.h"
#include "server/messages/index_state.h"

namespace sola {

std::string COUNTMAIL() {
    long count = 0;
    PACER pace;
    for (const DIRNODE& n : MSGINDEX) {
        pace.step();
        count += n.FUSE ? 1 : 0;
    }
    return std::to_string(count);
}

std::string NEWBOARDS(std::string_view since) {
    std::array<bool, 26> marked{};
    const CALLSTR caller = CONCALL[CN].view();
    PACER pace;
    for (const DIRNODE& n : MSGINDEX) {
        pace.step();
        if (n.FBOARD < 'A' || n.FBOARD > 'Z') continue;
        bool& mark = marked[BOARDINDEX(n.FBOARD)];
        if (mark || !LIVE(n) || STAMPBEFORE(n.FWRITE.view(), since)) continue;
        if (n.FBOARD != 'P' || n.FTO == caller) mark = true;
    }
    std::string letters;
    for (char b = 'A'; b <= 'Z'; ++b) {
        if (marked[BOARDINDEX(b)]) letters += b;
    }
    return letters;
}

}  // namespace sola
