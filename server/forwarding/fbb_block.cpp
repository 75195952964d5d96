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
    const std::size_t j = block.COUNT % BLOCKSIZE;
    if (block.COUNT < BLOCKSIZE) {
        block.SLOT[j] = record;
    } else if (numberof(block.SLOT[j]) > k) {
        if (block.SLOT[j].SETBOARD != 'P') {
            block.SLOT[j] = record;
        } else {
            const auto bulletin = std::find_if(block.SLOT.begin(), block.SLOT.end(),
                                               [](const DIRFILE& s) { return s.SETBOARD != 'P'; });
            if (bulletin != block.SLOT.end())
                *bulletin = record;
            else
                block.ROOM = false;
        }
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
