// Key S: Ctrl-C, the clock command, then the parameter file line by line.
#include "terminal/tnc_set.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/dates.h"
#include "terminal/terminal_bench.h"

namespace sola::kotori::testing {
namespace {

using TncSet = TerminalBench;

// The year is cut to two digits, so 2000 gives 00, fields are padded with zeros, and seconds are
// dropped rather than rounded: 03:04:59 stays 0304.
TEST(DaLine, TheCurrentYearMonthDayHourMinute) {
    const struct {
        platform::LocalTime t;
        const char* line;
    } cases[] = {
        {{2026, 3, 15, 12, 30, 0, 0}, "DA 2603151230"},
        {{1991, 3, 15, 12, 30, 0, 0}, "DA 9103151230"},
        {{2000, 1, 2, 3, 4, 59, 0}, "DA 0001020304"},
        {{2099, 12, 31, 23, 59, 0, 0}, "DA 9912312359"},
    };
    for (const auto& c : cases) EXPECT_EQ(DALINE(c.t), c.line);
}

// The clock command just sent: today's year and a plausible stamp.
void expect_clock_command(const std::string& sent) {
    static const std::regex da(
        "\x03"
        "DA (\\d{10})\r");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(sent, m, da)) << sent;
    // regex_search would also accept a match further in, so the position is checked to rule out
    // bytes sent before the Ctrl-C.
    EXPECT_EQ(m.position(0), 0);
    // Just the year is compared, since the minute can change between sending and checking.
    EXPECT_EQ(m[1].str().substr(0, 2), TODAYSTR().substr(0, 2));
}

TEST_F(TncSet, SendsTheClockThenEveryLineOfTheFile) {
    put("KOTORI.TNC", "MYCALL JA1XYZ\r\n\r\nECHO OFF\nMONITOR ON");
    type(
        "\x1b"
        "s");
    const std::string sent = tnc(2).take_sent();
    expect_clock_command(sent);
    // The clock command takes 15 bytes: Ctrl-C, three of "DA ", ten digits and a CR. Behind it CR
    // LF and LF both become one CR, the empty line is a lone CR, and the last line gets one
    // although the file has none there.
    EXPECT_EQ(sent.substr(15), "MYCALL JA1XYZ\r\rECHO OFF\rMONITOR ON\r");
    EXPECT_TRUE(shows("Set TNC parameter into \"KOTORI.TNC\"\nMYCALL JA1XYZ\n\nECHO OFF\n"))
        << conversation();
}

TEST_F(TncSet, WithoutTheFileOnlyTheClockGoesOut) {
    type(
        "\x1b"
        "S");
    const std::string sent = tnc(2).take_sent();
    expect_clock_command(sent);
    EXPECT_EQ(sent.size(), 15u);
    EXPECT_FALSE(shows("Set TNC parameter"));
}

}  // namespace
}  // namespace sola::kotori::testing
