// Two-digit-year stamps ordered through the pivot, and the 30-day step back.
#include "common/stamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace sola {
namespace {

TEST(Stamps, YearPivot) {
    EXPECT_EQ(STAMPYEAR(90), 1990);
    EXPECT_EQ(STAMPYEAR(99), 1999);
    EXPECT_EQ(STAMPYEAR(0), 2000);
    EXPECT_EQ(STAMPYEAR(89), 2089);
}

TEST(Stamps, CompareReadsTheYearThroughThePivot) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"9001010000", "2612311200", -1},  // never logged in is older than this century
        {"991231", "000101", -1},          // across the century
        {"910315", "910315", 0},
        {"2612311200", "2612311159", 1},
        {"260101", "251231", 1},
        {"", "9001010000", -1},  // an empty stamp is oldest
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const int r = STAMPCOMPARE(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(STAMPBEFORE(c.a, c.b), c.sign < 0) << c.a << " vs " << c.b;
    }
}

TEST(Stamps, SortPutsTheNinetiesFirst) {
    std::vector<std::string> s = {"260101", "910101", "050607", "991231"};
    std::sort(s.begin(), s.end(), [](const auto& a, const auto& b) { return STAMPBEFORE(a, b); });
    EXPECT_EQ(s, (std::vector<std::string>{"910101", "991231", "050607", "260101"}));
}

TEST(Stamps, DateBackCountsThirtyDayMonths) {
    struct Case {
        const char* today;
        int days;
        const char* cutoff;
    } cases[] = {
        {"260301", 30, "260201"},  // one month of 30 days borrowed
        {"260315", 10, "260305"},  {"260315", 0, "260315"},
        {"260315", 15, "260230"},  {"260101", 1, "251230"},  // into the year before
        {"000115", 30, "991215"},                            // 00 goes back to 99
        {"260131", 365, "250126"},                           // twelve months borrowed
    };
    for (const auto& c : cases)
        EXPECT_EQ(DATEBACK(c.today, c.days), c.cutoff) << c.today << " - " << c.days;
}

}  // namespace
}  // namespace sola
