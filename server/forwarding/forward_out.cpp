// Placeholders for the outgoing forwarding session, so that the port task
// already calls it where it belongs. They do nothing yet.
#include "server/forwarding/forward_out.h"

namespace sola {

void FWDTIMECHECK(int /*port*/) {}

void FWDOUT(int /*port*/) {}

}  // namespace sola
