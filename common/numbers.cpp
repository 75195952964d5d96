// Number strings as the DOS run-time's Val and Str read and wrote them.
#include "common/numbers.h"

namespace sola {

// Strict decimal reading, and the message-number counters built on it. INCNUMBER and DECNUMBER
// ignore the result of parse_decimal, because a failed read leaves the value at 0 and counting
// goes on from there.
bool parse_decimal(std::string_view text, std::int32_t& value, std::int32_t lo, std::int32_t hi) {
    value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Stops a long run of digits before the 64-bit sum can overflow; a number this large is
        // out of 32-bit range with either sign.
        if (v > (std::int64_t{1} << 32)) return false;
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

namespace {
std::string first_five(std::int32_t v) {
    // Keeps the leading characters: 100000, the step after 99999, becomes "10000".
    return std::to_string(v).substr(0, 5);
}
}  // namespace

std::string INCNUMBER(std::string_view number) {
    std::int32_t v = 0;
    parse_decimal(number, v);
    // The largest value stays put, since adding one would overflow the signed type.
    return first_five(v == INT32_MAX ? v : v + 1);
}

std::string DECNUMBER(std::string_view number) {
    std::int32_t v = 0;
    parse_decimal(number, v);
    return first_five(v > 0 ? v - 1 : v);
}

bool ALLDIGITS(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace sola
