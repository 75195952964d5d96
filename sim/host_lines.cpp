// The host's side of a TNC cut into lines for a log.
#include "sim/host_lines.h"

#include "sim/escaped_text.h"

namespace sola::sim {

void HostLines::take(Tnc& tnc, const std::string& call,
                     const std::function<void(const std::string&)>& log) {
    constexpr std::size_t LONGEST = 256;
    // Without a log the transcripts are still cleared below, and a line in progress stays as it
    // was.
    if (log) {
        const auto lines = [&](std::string& pending, const std::string& more, const char* dir) {
            pending += more;
            for (std::size_t cr;
                 (cr = pending.find('\r')) != std::string::npos || pending.size() >= LONGEST;) {
                // A line includes its CR and a following LF: "AB\r\nC" logs four bytes and keeps
                // "C". Without a CR, 300 bytes log 256 and keep 44.
                std::size_t n = cr == std::string::npos ? LONGEST : cr + 1;
                if (n < pending.size() && pending[n] == '\n') ++n;
                log(call + dir + escape_bytes(pending.substr(0, n)));
                pending.erase(0, n);
            }
        };
        lines(from_host_, tnc.from_host(), " host> ");
        lines(to_host_, tnc.to_host(), " host< ");
    }
    tnc.clear_transcripts();
}

}  // namespace sola::sim
