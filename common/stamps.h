// Two-digit-year stamps (YYMMDD, YYMMDDHHMM) compared and sorted with the
// year read through the pivot 90: 90..99 are 1990..1999, 00..89 are
// 2000..2089. Compared as bare text, the never-logged-in stamp 9001010000
// would be later than any date of this century. Every comparison or sort of
// stamps goes through here; nothing compares them as text.
#pragma once

#include <string>
#include <string_view>

namespace sola {

// The four-digit year of a two-digit one (0..99).
int STAMPYEAR(int yy);

// <0, 0, >0 as stamp a is earlier than, equal to or later than b. The year
// is read with the pivot, the rest (MMDD, HHMM) compared as text. A stamp
// without two leading digits (an empty one) is earlier than every date.
int STAMPCOMPARE(std::string_view a, std::string_view b);
inline bool STAMPBEFORE(std::string_view a, std::string_view b) {
    return STAMPCOMPARE(a, b) < 0;
}

// The expiry cutoff: the date `days` days before YYMMDD `today`, counting
// every month as 30 days and borrowing months (and years, 00 back to 99) as
// needed, as the system always has. The day is the difference, two digits.
std::string DATEBACK(std::string_view today, int days);

}  // namespace sola
