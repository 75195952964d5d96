// The offering turn of the batch exchange: the choice of up to five
// messages waiting for the partner, their proposal lines, and the texts of
// those the partner accepts.
#pragma once

#include <cstdint>
#include <set>

#include "common/soladef.h"
#include "server/forwarding/fbb_block.h"
#include "server/forwarding/fwd_partner.h"

namespace sola {

// One turn on the running task's port. start: the lowest number to look
// at, moved on past the bulletins offered. theyDone: the partner has said
// "FF" (then having nothing means "FQ" and the end of the link). weDone is
// set when there was nothing to offer. sent receives what went out and
// what was refused, for the next FBBRECEIVE to mark, and gathers what was
// deferred over the exchange.
void FBBPROPOSE(const FWDPARTNER& partner, NUMSTR& start, bool theyDone, bool& weDone,
                FBBSENT& sent);

// The block for the partner from number start on, without the numbers in
// deferred, sorted, with the lowest it left out; its size.
std::size_t CHOOSEBLOCK(const FWDPARTNER& partner, std::string_view start,
                        const std::set<std::int32_t>& deferred, FBBBLOCK& block);

}  // namespace sola
