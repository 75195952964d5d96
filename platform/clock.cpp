// The host clock through CLOCK_MONOTONIC and localtime_r.
#include "platform/clock.h"

#include <ctime>
#include <initializer_list>

namespace sola::platform {

std::int64_t steady_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {
std::tm now_tm() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
}  // namespace

LocalTime local_time() {
    const std::tm tm = now_tm();
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    lt.weekday = tm.tm_wday;
    return lt;
}

// Zones differ from UTC by whole minutes, so the minute turns with UTC's.
int ms_into_minute() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int>(ts.tv_sec % 60 * 1000 + ts.tv_nsec / 1000000);
}

namespace {

std::tm calendar_tm(const CalendarMinute& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    return tm;
}

bool same_minute(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min;
}

}  // namespace

int utc_offset_at_local(const CalendarMinute& local) {
    const std::tm want = calendar_tm(local);
    // Read once as daylight saving time and once as standard time; a
    // reading that the library had to move to another wall time does not
    // exist. Of two that exist, the earlier instant is the first pass.
    bool found = false;
    std::time_t best = 0;
    long offset = 0;
    for (const int dst : {1, 0}) {
        std::tm tm = want;
        tm.tm_isdst = dst;
        const std::time_t at = std::mktime(&tm);
        if (!same_minute(tm, want) || (found && at >= best)) continue;
        found = true;
        best = at;
        offset = tm.tm_gmtoff;
    }
    if (!found) {
        // Skipped: read as the standard time that was in force up to the gap.
        std::tm tm = want;
        tm.tm_isdst = 0;
        std::tm as_utc = want;
        offset = static_cast<long>(timegm(&as_utc) - std::mktime(&tm));
    }
    return static_cast<int>(offset / 60);
}

int utc_offset_at_utc(const CalendarMinute& utc) {
    std::tm tm = calendar_tm(utc);
    const std::time_t at = timegm(&tm);
    std::tm local{};
    localtime_r(&at, &local);
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace sola::platform
