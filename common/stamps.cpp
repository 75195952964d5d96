// Stamp comparison with the year pivot, and the 30-day date step back.
#include "common/stamps.h"

#include <algorithm>

namespace sola {

namespace {
// Reads stamps two digits at a time, for ordering them by pivoted year and for stepping a date
// back. On failure v is left untouched, so the 0 each caller sets beforehand stands.
bool two_digits(std::string_view s, std::size_t at, int& v) {
    if (s.size() < at + 2) return false;
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    v = (a - '0') * 10 + (b - '0');
    return true;
}
}  // namespace

int STAMPYEAR(int yy) {
    return yy >= 90 ? 1900 + yy : 2000 + yy;
}

int STAMPCOMPARE(std::string_view a, std::string_view b) {
    int ya = 0, yb = 0;
    const bool ha = two_digits(a, 0, ya), hb = two_digits(b, 0, yb);
    // A missing year counts as -1, below every real year; when both are missing, the whole strings
    // are compared as text.
    const int fa = ha ? STAMPYEAR(ya) : -1, fb = hb ? STAMPYEAR(yb) : -1;
    if (fa != fb) return fa < fb ? -1 : 1;
    if (!ha) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    // Both stamps have two digits here, so substr cannot throw. A stamp that is a prefix of the
    // other is earlier.
    const int c = a.substr(2).compare(b.substr(2));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string DATEBACK(std::string_view today, int days) {
    int yy = 0, mm = 0, dd = 0;
    two_digits(today, 0, yy);
    two_digits(today, 2, mm);
    two_digits(today, 4, dd);
    // Months to borrow: the fewest k with dd + 30k - days >= 1.
    long long k = 0;
    // Rounds up to whole months: day 5 less 5 days gives k = 30 / 30 = 1, so the day becomes 30.
    if (static_cast<long long>(dd) - days < 1) k = (static_cast<long long>(days) - dd + 30) / 30;
    const long long d = dd + 30 * k - days;
    long long months = static_cast<long long>(yy) * 12 + (mm - 1) - k;
    // The remainder of a negative number is negative, hence the added 1200: 000105 less 30 days
    // gives month -1, then 1199, so 991205.
    months = ((months % 1200) + 1200) % 1200;  // two-digit years wrap: 00 goes back to 99
    std::string out;
    auto two = [&out](long long v) {
        out.push_back(static_cast<char>('0' + (v / 10) % 10));
        out.push_back(static_cast<char>('0' + v % 10));
    };
    two(months / 12);
    two(months % 12 + 1);
    two(std::min<long long>(d, 99));
    return out;
}

}  // namespace sola
