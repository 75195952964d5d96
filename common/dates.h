// Today's date and the time of day in the compact forms every file of the
// system uses (YYMMDD, HHMM), and the login stamp shown as a line of text.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace sola {

std::string TODAYSTR();  // YYMMDD of the host's local date
std::string NOWSTR();    // HHMM of the host's local time
// The same for a given moment.
std::string TODAYSTR(const platform::LocalTime& t);
std::string NOWSTR(const platform::LocalTime& t);

// YYMMDDHHMM as "DD Mon YY HH:MM" ("9001010000" gives "01 Jan 90 00:00").
std::string SHOWDATE(std::string_view stamp);

}  // namespace sola
