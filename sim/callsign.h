// Callsigns and digipeater paths as a TNC accepts them on its command line:
// one to six letters and digits with an optional SSID 0 to 15, compared in
// upper case with "-0" meaning no SSID.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sola::sim {

// The callsign in its canonical form (upper case, no "-0"), or nothing when
// it is not a callsign.
std::optional<std::string> normal_callsign(std::string_view text);

struct ConnectTarget {
    std::string call;
    std::vector<std::string> via;
};

enum class TargetError { None, Callsign, TooMany, Via };

// Parses "CALL", "CALL VIA D1,D2", "CALL V D1 D2"; at most eight digipeaters.
TargetError parse_target(std::string_view text, ConnectTarget& out);

// " VIA D1,D2", or empty for a direct path.
std::string via_text(const std::vector<std::string>& via);

}  // namespace sola::sim
