// Number strings and the decimal reading behind every configured number.
#include "common/numbers.h"

#include <gtest/gtest.h>

namespace sola {
namespace {

TEST(Numbers, IncAndDec) {
    struct Case {
        const char* in;
        const char* inc;
        const char* dec;
    } cases[] = {
        {"00012", "13", "11"},
        {"", "1", "0"},
        {"1", "2", "0"},
        {"0", "1", "0"},
        {"99999", "10000", "99998"},  // first five of "100000"
        {"-1", "0", "-1"},
        {"12a", "1", "0"},  // invalid counts as 0
        {" 7", "8", "6"},
        {"7 ", "1", "0"},  // leading blanks only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(INCNUMBER(c.in), c.inc) << '"' << c.in << '"';
        EXPECT_EQ(DECNUMBER(c.in), c.dec) << '"' << c.in << '"';
    }
}

TEST(Numbers, ParseDecimalTakesOnlyAWholeNumberInRange) {
    struct Case {
        const char* in;
        bool ok;
        std::int32_t value;
    } cases[] = {
        {"42", true, 42}, {"  42", true, 42}, {"+5", true, 5},
        {"-5", true, -5}, {"42 ", false, 0},  {"4x", false, 0},
        {"", false, 0},   {"-", false, 0},    {"32768", false, 0},  // outside a 16-bit setting
    };
    for (const auto& c : cases) {
        std::int32_t v = -99;
        EXPECT_EQ(parse_decimal(c.in, v, INT16_MIN, INT16_MAX), c.ok) << '"' << c.in << '"';
        EXPECT_EQ(v, c.value) << '"' << c.in << '"';
    }
}

}  // namespace
}  // namespace sola
