// The compact date and time forms and the login stamp as text.
#include "common/dates.h"

#include <gtest/gtest.h>

namespace sola {
namespace {

TEST(Dates, CompactForms) {
    platform::LocalTime t;
    t.year = 2001;
    t.month = 1;
    t.day = 5;
    t.hour = 9;
    t.minute = 5;
    t.second = 59;
    EXPECT_EQ(TODAYSTR(t), "010105");
    EXPECT_EQ(NOWSTR(t), "0905");
    t.year = 1999;
    t.month = 12;
    t.day = 31;
    t.hour = 23;
    t.minute = 59;
    EXPECT_EQ(TODAYSTR(t), "991231");
    EXPECT_EQ(NOWSTR(t), "2359");
}

TEST(Dates, ShowDate) {
    struct Case {
        const char* stamp;
        const char* shown;
    } cases[] = {
        {"9001010000", "01 Jan 90 00:00"},
        {"2612311759", "31 Dec 26 17:59"},
        {"2613011200", "01 ??? 26 12:00"},  // no such month
    };
    for (const auto& c : cases) EXPECT_EQ(SHOWDATE(c.stamp), c.shown) << c.stamp;
}

}  // namespace
}  // namespace sola
