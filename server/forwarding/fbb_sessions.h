// The batch exchange as a whole, from either end: FBBOUT when this BBS
// called the partner (it offers first), FBBIN when the partner called in
// and announced the batch exchange (this side receives first).
#pragma once

#include "common/soladef.h"
#include "server/forwarding/fwd_partner.h"

namespace sola {

// start: the number from which messages for the partner are looked for.
void FBBOUT(const FWDPARTNER& partner, NUMSTR start);

// The caller on the running task's port, CONCALL, is looked up in FWD.MB
// only after its first block has been taken in: an unknown caller may
// deliver that block and is then logged out.
void FBBIN();

}  // namespace sola
