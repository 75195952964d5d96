// Callsign checks and the VIA path parser of the connect command.
#include "sim/callsign.h"

#include <cctype>

#include "sim/ascii.h"

namespace sola::sim {

namespace {

// Turns typed callsigns and connect commands into one canonical form, so that callsigns can be
// compared as plain strings. parse_target splits the text into words, parted by runs of spaces,
// commas or tabs, and passes each callsign through normal_callsign. Its result in out counts only
// when it returns None. via_text turns the path back into text.
std::vector<std::string> words(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (const char c : s) {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!cur.empty()) out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

}  // namespace

// "qa1abc-07" gives "QA1ABC-7", while "qa1abc-0" and "qa1abc-00" both give "QA1ABC". Spaces are
// not trimmed: a text with one is refused.
std::optional<std::string> normal_callsign(std::string_view text) {
    const std::string s = upper_ascii(text);
    const auto dash = s.find('-');
    const std::string base = s.substr(0, dash);
    if (base.empty() || base.size() > 6) return std::nullopt;
    bool digit = false;
    for (const char c : base) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
        digit = digit || std::isdigit(static_cast<unsigned char>(c));
    }
    if (dash == std::string::npos) return base;
    const std::string ssid = s.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2) return std::nullopt;
    for (const char c : ssid) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // One or two digits are left here, so stoi cannot fail.
    const int n = std::stoi(ssid);
    if (n > 15) return std::nullopt;
    return n == 0 ? base : base + "-" + std::to_string(n);
}

TargetError parse_target(std::string_view text, ConnectTarget& out) {
    const std::vector<std::string> w = words(text);
    if (w.empty()) return TargetError::Callsign;
    const auto call = normal_callsign(w[0]);
    if (!call) return TargetError::Callsign;
    out.call = *call;
    out.via.clear();
    if (w.size() == 1) return TargetError::None;
    const std::string kw = upper_ascii(w[1]);
    if (kw != "VIA" && kw != "V") return TargetError::Via;
    if (w.size() == 2) return TargetError::Via;
    // At least three words are left here, so the unsigned subtraction cannot wrap. Ten words make
    // eight digipeaters and pass; eleven are too many.
    if (w.size() - 2 > 8) return TargetError::TooMany;
    for (std::size_t i = 2; i < w.size(); ++i) {
        const auto digi = normal_callsign(w[i]);
        if (!digi) return TargetError::Callsign;
        out.via.push_back(*digi);
    }
    return TargetError::None;
}

std::string via_text(const std::vector<std::string>& via) {
    if (via.empty()) return {};
    std::string r = " VIA ";
    for (std::size_t i = 0; i < via.size(); ++i) {
        if (i > 0) r += ',';
        r += via[i];
    }
    return r;
}

}  // namespace sola::sim
