// The time-out counts from the call; the tick counter wraps every 30000
// ticks, so it is read on every waiting turn and the gaps are summed.
#include "server/messages/input_wait.h"

#include <algorithm>
#include <cstdint>

#include "server/core/scheduler.h"
#include "server/tnc/channel_routines.h"

namespace sola {

INPUTWAIT WAITINPUT() {
    std::int32_t blocks = 0, rest = 0;
    GETTIMEOUT(blocks, rest);
    const std::int64_t limit = blocks < 0 ? -1 : std::int64_t{blocks} * 20000 + rest;
    std::int64_t gone = 0;
    std::int32_t mark = GETTICK();
    while (!RSLOC()) {
        if (!LINKON()) return INPUTWAIT::LINKDOWN;
        const std::int32_t now = GETTICK();
        gone += TICKSBETWEEN(mark, now);
        mark = now;
        if (limit >= 0 && gone > limit) return INPUTWAIT::TIMEDOUT;
        WAITING(static_cast<std::int32_t>(
            limit < 0 ? 20000 : std::clamp<std::int64_t>(limit - gone, 1, 20000)));
        NEXTTASK();
    }
    return INPUTWAIT::BYTE;
}

}  // namespace sola
