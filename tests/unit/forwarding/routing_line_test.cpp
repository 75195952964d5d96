// The routing line this BBS writes: its fixed columns, the QTH
// placeholders, and the local-to-UTC step around midnight, month and year
// ends, leap years and zones other than Japan's.
#include "server/forwarding/routing_line.h"

#include <gtest/gtest.h>

#include <string>

#include "common/soladef.h"
#include "tests/unit/support/host_zone.h"

namespace sola {
namespace {

// These tests steer the code through shared globals that MAKERLINE, UTCDATE and UTCTIME take no
// arguments for, so SetUp puts them back before each test. A test that needs another zone or QTH
// changes the global itself, after SetUp has run.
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
        // The flag and the number go together: with the flag false the host's zone counts and the
        // number has no effect.
        UTCOFFSETSET = true;
        UTCOFFSETMIN = minutes;
    }
};

// UTC is local time minus the offset in minutes. For 540, 0500 on 970101 less nine hours is 2000
// on 961231; for -300, 2000 on 261231 gains five hours and becomes 0100 on 270101.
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
        // The date needs the time as well, because the minute decides the day: with 540, 0859
        // still falls on the day before and 0900 does not.
        EXPECT_EQ(UTCDATE(c.date, c.time), c.utcdate);
        EXPECT_EQ(UTCTIME(c.date, c.time), c.utctime);
    }
}

// Without UTCOFFSET the host's zone counts, with the offset in force when
// the message arrived, whatever the offset is when it is sent on.
TEST_F(RoutingLine, TheHostZoneAtTheArrival) {
    // SetUp has set a fixed offset of 540, which would otherwise win over each zone below.
    UTCOFFSETSET = false;
    const struct {
        const char* name;
        const char* zone;
        const char* date;
        const char* time;
        const char* utc;
    } cases[] = {
        {"winter", "Europe/Berlin", "280316", "1200", "R:280316/1100Z"},
        {"summer", "Europe/Berlin", "280701", "1200", "R:280701/1000Z"},
        {"the last minute before summer time", "Europe/Berlin", "280326", "0159", "R:280326/0059Z"},
        {"an hour the change skips: as winter time", "Europe/Berlin", "280326", "0230",
         "R:280326/0130Z"},
        {"the first minute of summer time", "Europe/Berlin", "280326", "0300", "R:280326/0100Z"},
        {"the repeated hour: its first pass, in summer time", "Europe/Berlin", "281029", "0259",
         "R:281029/0059Z"},
        {"the first minute after it", "Europe/Berlin", "281029", "0300", "R:281029/0200Z"},
        {"into the day before", "Europe/Berlin", "280701", "0130", "R:280630/2330Z"},
        {"a zone without daylight saving time", "Asia/Tokyo", "280701", "0830", "R:280630/2330Z"},
        {"a western zone in summer", "America/New_York", "280701", "2100", "R:280702/0100Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The object has a name so that it lasts until the end of this pass; an unnamed one would
        // be gone before MAKERLINE runs.
        const testing::HostZone zone(c.zone);
        DIRFILE d;
        d.RDATE = c.date;
        d.RTIME = c.time;
        // The first 14 characters are "R:", six of date, "/", four of time and "Z"; the callsign
        // and QTH after them play no part here.
        EXPECT_EQ(MAKERLINE(d).substr(0, 14), c.utc);
    }
}

// Arrival at 0500 on 970101 with the offset of 540 gives the same 961231/2000Z in each case, so
// only the QTH text varies. A placeholder is replaced once: in "%R %R" the second stays as typed.
// With an empty QTH the line still ends in the dot after the callsign.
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
