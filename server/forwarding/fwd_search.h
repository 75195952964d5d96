// The two searches for messages waiting for a partner: before this BBS
// calls it, and when it has called in and asks for them. Both move the
// partner's FWD.NUM number so that the next search starts where this one
// found something, or near the top when nothing waits.
#pragma once

#include "common/soladef.h"
#include "server/forwarding/fwd_partner.h"

namespace sola {

// Before an outgoing call: first and second become the lowest waiting
// number (the highest number when none waits), and the partner's number
// is set just below it. True when something waits or the partner is
// marked "@FWD", and no shutdown is under way.
bool FWDSCAN(const FWDPARTNER& partner, NUMSTR& first, NUMSTR& second);

// When the partner asks: from its number up, the first waiting message
// sets privstart (private mail) or bullstart (otherwise) just below it.
// With nothing waiting both, and the partner's number, become the highest
// number. The result as for FWDSCAN.
bool FWDNEXT(const FWDPARTNER& partner, NUMSTR& privstart, NUMSTR& bullstart);

}  // namespace sola
