// A routing line reads "R:YYMMDD/HHMMZ @:CALL.where ... $:BID": columns 3
// to 8 the date, 10 to 13 the time, 14 the zone letter. Only those fixed
// columns, the "@" and the "$:" item are relied on; the rest is free text.
#include "server/messages/routing_line_reader.h"

#include <cstdio>

#include "common/stamps.h"
#include "server/core/config.h"

namespace sola {
namespace {

constexpr std::size_t FWDPATHMAX = 53;

bool digits(std::string_view s, std::size_t n) {
    if (s.size() != n) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Does no checking of its own: both characters must exist and be digits, which SHIFTSTAMP makes
// sure of first.
int two(std::string_view s, std::size_t at) {
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// month indexes the table, so it must be 1 to 12; SHIFTSTAMP checks or wraps the month before each
// call.
int monthdays(int month, int yy) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && STAMPYEAR(yy) % 4 == 0) return 29;
    return days[month - 1];
}

}  // namespace

std::string RLINEBBS(std::string_view line) {
    // "@:" is tried first because a bare "@" match would leave the colon at the head of the
    // callsign.
    std::size_t at = line.find("@:");
    if (at != std::string_view::npos) {
        at += 2;
    } else {
        at = line.find('@');
        if (at == std::string_view::npos) return {};
        at += 1;
    }
    std::string_view call = line.substr(at, 6);
    call = call.substr(0, call.find(' '));
    call = call.substr(0, call.find('.'));
    return std::string(call);
}

bool SHIFTSTAMP(std::string& date, std::string& time, int minutes) {
    if (!digits(date, 6) || !digits(time, 4)) return false;
    int yy = two(date, 0), mm = two(date, 2), dd = two(date, 4);
    if (mm < 1 || mm > 12 || dd < 1 || dd > monthdays(mm, yy)) return false;
    // An hour or minute past the clock's would move the date by a guess.
    if (two(time, 0) > 23 || two(time, 2) > 59) return false;
    // Minutes since midnight, which may leave the day at either end: 991231 2330 moved by 60 gives
    // 1470, so 30 remains and the date rolls to 000101.
    int m = two(time, 0) * 60 + two(time, 2) + minutes;
    while (m >= 24 * 60) {
        m -= 24 * 60;
        if (++dd > monthdays(mm, yy)) {
            dd = 1;
            if (++mm > 12) {
                mm = 1;
                yy = (yy + 1) % 100;
            }
        }
    }
    while (m < 0) {
        m += 24 * 60;
        if (--dd < 1) {
            if (--mm < 1) {
                mm = 12;
                // Adding 99 modulo 100 steps back one year without going negative: 00 becomes 99.
                yy = (yy + 99) % 100;
            }
            // Taken after the month has moved, so that the day is the last of the earlier month.
            dd = monthdays(mm, yy);
        }
    }
    char d[16], t[16];
    std::snprintf(d, sizeof d, "%02d%02d%02d", yy, mm, dd);
    std::snprintf(t, sizeof t, "%02d%02d", m / 60, m % 60);
    date = d;
    time = t;
    return true;
}

void READRLINE(DIRFILE& record, std::string_view line) {
    std::string date(line.substr(std::min<std::size_t>(2, line.size()), 6));
    std::string time(line.substr(std::min<std::size_t>(9, line.size()), 4));
    if (line.size() > 13 && (line[13] == 'Z' || line[13] == 'z'))
        SHIFTSTAMP(date, time, UTCOFFSETATUTC(date, time));
    record.ODATE = date;
    record.OTIME = time;

    if (line.find('@') != std::string_view::npos) record.FROMBBS = RLINEBBS(line);
    if (record.FROMBBS.size() + record.FWDPATH.size() < FWDPATHMAX)
        record.FWDPATH = record.FWDPATH + record.FROMBBS.view();

    if (record.SMARK1 == 0 && line.find("$:") != std::string_view::npos &&
        line.find("$:" + record.MAILBID) == std::string_view::npos)
        record.SMARK1 = 1;
}

}  // namespace sola
