// The callsign rules. CHECKCALLSIGN's rules keep out what is no callsign:
// no digit in the second or third place, Q-codes typed as a call, the
// distress and test words, calls without a suffix letter.
#include "common/callsign.h"

#include "common/case.h"
#include "common/soladef.h"

namespace sola {

namespace {

std::string callsign_part(std::string_view line, std::size_t keep, bool drop_ssid) {
    const std::size_t at = line.find("D to ");
    if (at != std::string_view::npos) line.remove_prefix(at + 5);
    const std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos) line = line.substr(0, blank);
    std::string s = UPPERCASE(line);
    while (s.size() > 1 && s.front() == ' ') s.erase(0, 1);
    while (s.size() > 1 && s.back() == ' ') s.pop_back();
    if (drop_ssid) {
        const std::size_t dash = s.find('-');
        if (dash != std::string::npos) s.resize(dash);
    }
    if (s.size() > keep) s.resize(keep);
    return s;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

std::string MAKEUPCALLSIGN(std::string_view line) {
    return callsign_part(line, 6, true);
}
std::string MAKEUPCALLSSID(std::string_view line) {
    return callsign_part(line, 9, false);
}

bool CHECKCALLSIGN(std::string_view call) {
    const std::string_view s = call.substr(0, 6);
    // 1-based position i; a position past the end holds no character.
    auto at = [&](std::size_t i) { return i <= s.size() ? s[i - 1] : '\0'; };

    if (!is_digit(at(2)) && !is_digit(at(3))) return false;
    bool any = false;
    for (char c : s) any = any || is_digit(c) || is_upper(c);
    if (!any) return false;
    for (std::size_t w : {3u, 4u}) {
        const char a = at(w), b = at(w + 1), c = at(w + 2);
        if (a == 'Q' && (b == 'R' || b == 'S' || b == 'T') && is_upper(c)) return false;
    }
    for (const char* word : {"XXX", "SOS", "OSO"})
        if (s.find(word) != std::string_view::npos) return false;
    if (s.size() < 4) return false;
    bool suffix_letter = false;
    for (std::size_t i = 3; i < s.size(); ++i) suffix_letter = suffix_letter || !is_digit(s[i]);
    return suffix_letter;
}

bool GCALLCHECK(std::string_view call) {
    const std::string_view list = GCALL[CN].view();
    if (list.empty()) return true;
    const std::string_view c = call.substr(0, 9);
    if (c.empty()) return false;
    // Whole entries only: the tail of a listed callsign ("A1ABC " in
    // "QA1ABC ") is another station.
    for (std::size_t at = list.find(c); at != std::string_view::npos; at = list.find(c, at + 1))
        if (at == 0 || list[at - 1] == ' ') return true;
    return false;
}

}  // namespace sola
