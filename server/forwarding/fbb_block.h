// The block of a batch turn: the up to five messages one side offers, how
// a message found by the search takes its place in the block, and the
// record of what went out, which the same side marks once the partner's
// next turn has begun.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>

#include "common/dir_record.h"

namespace sola {

inline constexpr std::size_t BLOCKSIZE = 5;

struct FBBBLOCK {
    // An empty slot holds the number "99999" and board B.
    std::array<DIRFILE, BLOCKSIZE> SLOT;
    // Messages placed so far, counting those that displaced another.
    std::size_t COUNT = 0;
    // False once five private messages hold the block against a lower one.
    bool ROOM = true;
    // The lowest number the search left out of the block that may still be
    // waiting for the partner (0 for none): one displaced, one that found
    // no room, one not reached. Neither the offers of the exchange nor the
    // partner's start number may pass it.
    std::int32_t LEFTOUT = 0;
};

// What this side's offers left for the rest of the exchange. For each slot
// of the last block: the number to mark ("0" for none) and whether the text
// went out rather than being refused. And every message the partner has
// deferred since the exchange began: it is not offered again before the
// next run, and the partner's start number is kept at or below the lowest,
// so that the next run finds it. Likewise for what the last block left
// out (FBBBLOCK's LEFTOUT).
struct FBBSENT {
    std::array<NUMSTR, BLOCKSIZE> NUMBER;
    std::array<bool, BLOCKSIZE> FLAG{};
    std::set<std::int32_t> DEFERRED;
    std::int32_t LEFTOUT = 0;
};

FBBBLOCK EMPTYBLOCK();
FBBSENT EMPTYSENT();

// Places the record of message number k, a candidate for the partner. The
// first five fill the slots; a later one displaces the highest bulletin of a
// higher number. Private mail once placed is never displaced.
void PLACEINBLOCK(FBBBLOCK& block, const DIRFILE& record, std::int32_t k);

// Sorts the used slots by number as text and drops a trailing "99999" (a
// message of that number is never offered). The used slots, at most five.
std::size_t SORTBLOCK(FBBBLOCK& block);

}  // namespace sola
