// Each held number is kept with the task that took it and the moment it was
// filed, counted by a clock that ticks at every filing. A watch notes the
// clock when it begins; a number filed after that still counts for it.
// Numbers filed before every watch that is still open are forgotten.
#include "server/messages/unfiled_numbers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

#include "common/numbers.h"
#include "server/messages/message_number.h"

namespace sola {
namespace {

constexpr std::int64_t NOTFILED = std::numeric_limits<std::int64_t>::max();

struct Held {
    std::int32_t number = 0;
    int port = 0;
    std::int64_t filed = NOTFILED;
};

std::map<std::size_t, Held> held;
std::size_t nextid = 0;
std::int64_t filings = 0;                              // the clock
std::array<std::vector<std::int64_t>, PORTS> watches;  // begins, outermost first

void forget() {
    std::int64_t oldest = NOTFILED;
    for (const auto& w : watches)
        if (!w.empty()) oldest = std::min(oldest, w.front());
    std::erase_if(held, [&](const auto& h) {
        return h.second.filed != NOTFILED && (oldest == NOTFILED || h.second.filed <= oldest);
    });
}

}  // namespace

NUMBERHOLD::~NUMBERHOLD() {
    for (const std::size_t id : mine_) held[id].filed = ++filings;
    forget();
}

NUMSTR NUMBERHOLD::take() {
    const NUMSTR number = TAKENUMBER();
    std::int32_t n = 0;
    if (parse_decimal(number, n) && n > 0) {
        held[nextid] = Held{n, CN, NOTFILED};
        mine_.push_back(nextid++);
    }
    return number;
}

FILINGWATCH::FILINGWATCH() : port_(CN) {
    watches[port_].push_back(filings);
}

FILINGWATCH::~FILINGWATCH() {
    watches[port_].pop_back();
    forget();
}

std::int32_t LOWESTUNFILED() {
    const std::int64_t since = watches[CN].empty() ? filings : watches[CN].front();
    std::int32_t lowest = 0;
    for (const auto& [id, h] : held)
        if (h.port != CN && h.filed > since && (lowest == 0 || h.number < lowest))
            lowest = h.number;
    return lowest;
}

}  // namespace sola
