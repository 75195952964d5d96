// The receiving turn of the batch exchange: marking what this side sent in
// its last block, reading the partner's proposals, answering them, and
// taking in and filing the messages accepted.
#pragma once

#include "server/forwarding/fbb_block.h"
#include "server/forwarding/fwd_partner.h"

namespace sola {

// One turn on the running task's port. theyDone is set when the partner
// said "FF" or "FQ", the link dropped, or the partner broke the protocol.
// sent is the record of this side's last block, marked here as forwarded
// now that the partner's next turn has begun.
void FBBRECEIVE(const FWDPARTNER& partner, bool& theyDone, const FBBSENT& sent);

// The temporary file of the k-th proposal (0 to 4) of the running port's
// block, in the directory of number: "TMP" + port digit + "A" to "E".
std::string BATCHTEMPPATH(std::string_view number, std::size_t k);

}  // namespace sola
