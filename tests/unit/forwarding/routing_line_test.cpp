// The routing line this BBS writes: its fixed columns, the QTH
// placeholders, and the local-to-UTC step around midnight, month and year
// ends, leap years and zones other than Japan's.
#include "server/forwarding/routing_line.h"

#include <gtest/gtest.h>

#include <string>

#include "common/soladef.h"

namespace sola {
namespace {

class RoutingLine : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        offset(540);
        BBS_CALL = "QB1SOL";
        VERSION = "1.98h";
        ZIP = "123";
    }
    static void offset(int minutes) {
        UTCOFFSETSET = true;
        UTCOFFSETMIN = minutes;
    }
};

TEST_F(RoutingLine, UtcDateAndTime) {
    const struct {
        int offset;
        const char* date;
        const char* time;
        const char* utcdate;
        const char* utctime;
    } cases[] = {
        {540, "960301", "0859", "960229", "2359"},  // leap February
        {540, "960301", "0900", "960301", "0000"},
        {540, "970301", "0859", "970228", "2359"},
        {540, "970101", "0500", "961231", "2000"},  // into the year before
        {540, "000101", "0000", "991231", "1500"},  // 00 goes back to 99
        {540, "261220", "0830", "261219", "2330"},
        {540, "261220", "1200", "261220", "0300"},
        {-300, "261231", "2000", "270101", "0100"},  // west of UTC: the day after
        {-300, "261220", "1200", "261220", "1700"},
        {330, "261220", "0515", "261219", "2345"},  // half-hour zone
        {330, "261220", "0530", "261220", "0000"},
        {0, "261220", "0000", "261220", "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + c.date + " " + c.time);
        offset(c.offset);
        EXPECT_EQ(UTCDATE(c.date, c.time), c.utcdate);
        EXPECT_EQ(UTCTIME(c.time), c.utctime);
    }
}

TEST_F(RoutingLine, Line) {
    DIRFILE d;
    d.MAILNUMBER = "4711";
    d.MAILBID = "4711_QB1SOL";
    d.RDATE = "970101";
    d.RTIME = "0500";
    const struct {
        const char* qth;
        std::string line;
    } cases[] = {
        {"", "R:961231/2000Z @:QB1SOL."},
        {"#13.JPN.AS [%R %V] %N %Z %B",
         "R:961231/2000Z @:QB1SOL.#13.JPN.AS [SOLA 1.98h] #:4711 Z:123 $:4711_QB1SOL"},
        {"%R %R", "R:961231/2000Z @:QB1SOL.SOLA %R"},
        {"%B%N", "R:961231/2000Z @:QB1SOL.$:4711_QB1SOL#:4711"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qth);
        QTH = c.qth;
        EXPECT_EQ(MAKERLINE(d), c.line);
    }
}

}  // namespace
}  // namespace sola
