// The guard-time state machine of the transparent-mode escape.
#include "sim/escape_guard.h"

namespace sola::sim {

namespace {
// After start, feed counts withheld Ctrl-Cs in held_ and poll settles that count once cmdtime_ has
// passed in silence: three are the escape, fewer become data.
constexpr unsigned char CTRL_C = 0x03;
}

void EscapeGuard::start(Ms now, Ms cmdtime) {
    cmdtime_ = cmdtime;
    last_byte_ = now;
    held_ = 0;
}

std::string EscapeGuard::feed(unsigned char b, Ms now) {
    std::string out;
    const bool quiet_before = now - last_byte_ >= cmdtime_;
    last_byte_ = now;
    if (held_ > 0) {
        if (b == CTRL_C && held_ < 3 && !quiet_before) {
            ++held_;
            return out;
        }
        // Releases the held bytes, then b is judged afresh: a Ctrl-C after too long a pause starts
        // a new sequence.
        out.assign(static_cast<std::size_t>(held_), static_cast<char>(CTRL_C));
        held_ = 0;
    }
    if (b == CTRL_C && cmdtime_ > 0 && quiet_before) {
        held_ = 1;
        return out;
    }
    out += static_cast<char>(b);
    return out;
}

EscapeGuard::Result EscapeGuard::poll(Ms now) {
    Result r;
    // Uses the same limit as deadline, so a poll at that time always settles.
    if (held_ == 0 || now - last_byte_ < cmdtime_) return r;
    if (held_ == 3) {
        r.escape = true;
    } else {
        r.data.assign(static_cast<std::size_t>(held_), static_cast<char>(CTRL_C));
    }
    held_ = 0;
    return r;
}

Ms EscapeGuard::deadline() const {
    return held_ == 0 ? NEVER : last_byte_ + cmdtime_;
}

}  // namespace sola::sim
