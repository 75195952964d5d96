// FWDPAUSE: WAITTENTHS unless the port's link paces itself.
#include "server/forwarding/fwd_pause.h"

#include "common/soladef.h"
#include "server/core/scheduler.h"

namespace sola {

void FWDPAUSE(std::int16_t tenths) {
    if (!NOPAUSE[CN]) WAITTENTHS(tenths);
}

}  // namespace sola
