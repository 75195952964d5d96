// The host clock through CLOCK_MONOTONIC and localtime_r.
#include "platform/clock.h"

#include <ctime>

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

int utc_offset_minutes() {
    return static_cast<int>(now_tm().tm_gmtoff / 60);
}

}  // namespace sola::platform
