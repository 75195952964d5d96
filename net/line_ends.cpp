// The caller's line ends folded into CR, and CR widened for telnet.
#include "net/line_ends.h"

namespace sola::net {

std::string CallerLineEnds::feed(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // The second half of a two-byte line end is dropped: LF or NUL after
        // CR, CR after LF.
        if ((after_ == After::Cr && (c == '\n' || c == '\0')) ||
            (after_ == After::Lf && c == '\r')) {
            saw_telnet_ = true;
            after_ = After::Text;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\n') saw_telnet_ = true;
            after_ = c == '\r' ? After::Cr : After::Lf;
            out += '\r';
            continue;
        }
        after_ = After::Text;
        out += c;
    }
    return out;
}

std::string to_caller(std::string_view air, bool telnet) {
    if (!telnet) return std::string(air);
    std::string out;
    out.reserve(air.size() + air.size() / 16);
    for (const char c : air) {
        out += c;
        if (c == '\r') out += '\n';
    }
    return out;
}

}  // namespace sola::net
