// Dates from the host clock; two digits a field, leading zeros.
#include "common/dates.h"

#include "common/soladef.h"

namespace sola {

namespace {
// Keeps the last two digits of a value that must not be negative: 7 gives "07", 123 gives "23".
void two(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + (v / 10) % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}
}  // namespace

std::string TODAYSTR(const platform::LocalTime& t) {
    std::string s;
    two(s, t.year % 100);
    two(s, t.month);
    two(s, t.day);
    return s;
}

std::string NOWSTR(const platform::LocalTime& t) {
    std::string s;
    two(s, t.hour);
    two(s, t.minute);
    return s;
}

std::string TODAYSTR() {
    return TODAYSTR(platform::local_time());
}
std::string NOWSTR() {
    return NOWSTR(platform::local_time());
}

std::string SHOWDATE(std::string_view stamp) {
    // The test against the size is needed because substr throws when it starts past the end; a
    // short stamp gives empty fields instead.
    auto part = [&](std::size_t at) {
        return at < stamp.size() ? std::string(stamp.substr(at, 2)) : std::string();
    };
    int month = 0;
    const std::string mm = part(2);
    // Anything but two digits leaves month at 0, and so takes SETMONTH[0], as a month of 13 does.
    if (mm.size() == 2 && mm[0] >= '0' && mm[0] <= '9' && mm[1] >= '0' && mm[1] <= '9')
        month = (mm[0] - '0') * 10 + (mm[1] - '0');
    const char* name = month >= 1 && month <= 12 ? SETMONTH[month] : SETMONTH[0];
    // A stamp of only "900101" comes out as "01 Jan 90 :".
    return part(4) + " " + name + " " + part(0) + " " + part(6) + ":" + part(8);
}

}  // namespace sola
