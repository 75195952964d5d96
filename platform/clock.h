// The host clock as the server sees it: a steady millisecond count for the
// tick counter, the local date and time of day, and the host's offset from
// UTC. Nothing here sets the clock.
#pragma once

#include <cstdint>

namespace sola::platform {

// Milliseconds of a steady clock; only differences mean anything.
std::int64_t steady_ms();

struct LocalTime {
    int year = 0;     // full year, e.g. 2026
    int month = 0;    // 1..12
    int day = 0;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..59 (a leap second reads as 59)
    int weekday = 0;  // 0 Sunday .. 6 Saturday
};

LocalTime local_time();

// Milliseconds since the last whole minute of the time of day (0 to 59999).
int ms_into_minute();

// A calendar date and time of day, to the minute.
struct CalendarMinute {
    int year = 0;  // full year
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};

// The host zone's offset from UTC in minutes (east positive: +540 for JST)
// in force at a local time. The hour that the change back to standard time
// repeats counts as its first pass, in daylight saving time; a time that
// the change to daylight saving time skips gets the offset from before it.
int utc_offset_at_local(const CalendarMinute& local);
// The same, in force at a UTC time.
int utc_offset_at_utc(const CalendarMinute& utc);

}  // namespace sola::platform
