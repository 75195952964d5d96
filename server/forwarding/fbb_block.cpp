// Choosing and ordering the messages of one batch block.
#include "server/forwarding/fbb_block.h"

#include <algorithm>

#include "common/numbers.h"

namespace sola {

namespace {

constexpr std::string_view NOMESSAGE = "99999";

std::int32_t numberof(const DIRFILE& record) {
    std::int32_t n = 0;
    return parse_decimal(record.MAILNUMBER, n) ? n : 99999;
}

}  // namespace

FBBBLOCK EMPTYBLOCK() {
    FBBBLOCK block;
    for (DIRFILE& slot : block.SLOT) {
        slot.MAILNUMBER = NOMESSAGE;
        slot.SETBOARD = 'B';
    }
    return block;
}

FBBSENT EMPTYSENT() {
    FBBSENT sent;
    sent.NUMBER.fill("0");
    return sent;
}

void PLACEINBLOCK(FBBBLOCK& block, const DIRFILE& record, std::int32_t k) {
    if (block.COUNT < BLOCKSIZE) {
        block.SLOT[block.COUNT] = record;
    } else {
        // The highest bulletin above k makes room: what is left out then lies
        // above everything offered, so the partner's start number, moved on
        // by what was sent, never passes a message that was not.
        DIRFILE* highest = nullptr;
        bool above = false;
        for (DIRFILE& slot : block.SLOT) {
            above = above || numberof(slot) > k;
            if (slot.SETBOARD != 'P' && (highest == nullptr || numberof(slot) > numberof(*highest)))
                highest = &slot;
        }
        if (highest != nullptr && numberof(*highest) > k)
            *highest = record;
        else if (highest == nullptr && above)
            block.ROOM = false;
    }
    ++block.COUNT;
}

std::size_t SORTBLOCK(FBBBLOCK& block) {
    std::size_t count = std::min(block.COUNT, BLOCKSIZE);
    std::stable_sort(
        block.SLOT.begin(), block.SLOT.begin() + static_cast<std::ptrdiff_t>(count),
        [](const DIRFILE& a, const DIRFILE& b) { return a.MAILNUMBER < b.MAILNUMBER; });
    while (count > 0 && block.SLOT[count - 1].MAILNUMBER == NOMESSAGE) --count;
    return count;
}

}  // namespace sola
