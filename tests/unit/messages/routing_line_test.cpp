// What a posting learns from the routing lines at the head of a text: the
// BBS of each, the origin date and time in local time, the forwarding path
// and the hold mark for a line carrying another bulletin identifier.
#include "server/messages/routing_line_reader.h"

#include <gtest/gtest.h>

#include "common/soladef.h"
#include "tests/unit/support/host_zone.h"

namespace sola {
namespace {

// The name is what follows the '@', with or without a colon, up to a dot or blank, and at most six
// characters of it: "@:QB2XYZABC" gives QB2XYZ. A line without '@' gives an empty string.
TEST(RoutingLine, BbsOfALine) {
    const struct {
        const char* line;
        const char* bbs;
    } cases[] = {
        {"R:261220/1200Z @:QB2XYZ.JPN.ASIA #:123", "QB2XYZ"},
        {"R:261220/1200Z @:QB2X #:1", "QB2X"},
        {"R:261220/1200Z 123@QB3ABC.JPN", "QB3ABC"},
        {"R:261220/1200Z @:QB2XYZABC", "QB2XYZ"},
        {"R:261220/1200Z no bbs here", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RLINEBBS(c.line), c.bbs);
    }
}

TEST(RoutingLine, UniversalTimeBecomesLocal) {
    const struct {
        const char* name;
        // Minutes added to the line's time when it carries a Z. With 330, 2045Z on 31 December
        // becomes 26:15, so 0215 on 1 January with the year going from 26 to 27. With -300, 0200Z
        // on 1 March goes back to 2100 on 28 February.
        int offset;
        const char* line;
        const char* odate;
        const char* otime;
    } cases[] = {
        {"the end of February of a leap year", 540, "R:280229/2330Z @:QB2XYZ", "280301", "0830"},
        {"28 February of a common year", 540, "R:270228/2330Z @:QB2XYZ", "270301", "0830"},
        {"28 February of a leap year", 540, "R:280228/2330Z @:QB2XYZ", "280229", "0830"},
        {"New Year's Eve", 540, "R:991231/1500Z @:QB2XYZ", "000101", "0000"},
        {"the same day", 540, "R:261220/0100Z @:QB2XYZ", "261220", "1000"},
        {"a lower-case zone letter", 540, "R:261220/0100z @:QB2XYZ", "261220", "1000"},
        {"a western offset goes back a day", -300, "R:260301/0200Z @:QB2XYZ", "260228", "2100"},
        {"half-hour offsets", 330, "R:261231/2045Z @:QB2XYZ", "270101", "0215"},
        {"local time stays as it is", 540, "R:261220/0100 @:QB2XYZ", "261220", "0100"},
        {"a damaged stamp is taken as it is", 540, "R:26X220/0100Z @:QB2XYZ", "26X220", "0100"},
        {"so is an hour past 23", 540, "R:261220/4900Z @:QB2XYZ", "261220", "4900"},
        {"and a minute past 59", 540, "R:261220/1275Z @:QB2XYZ", "261220", "1275"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults come first, since the offset set next has to survive until READRLINE uses
        // it.
        INITSOLADEF();
        UTCOFFSETSET = true;
        UTCOFFSETMIN = c.offset;
        DIRFILE r;
        READRLINE(r, c.line);
        EXPECT_EQ(r.ODATE.str(), c.odate);
        EXPECT_EQ(r.OTIME.str(), c.otime);
    }
}

// Without UTCOFFSET the host's zone counts, with the offset in force at
// the time the line gives.
TEST(RoutingLine, UniversalTimeBecomesLocalInTheHostZone) {
    // An offset set by an earlier test must be gone here, or it would be used in place of the
    // host's zone.
    INITSOLADEF();
    const testing::HostZone berlin("Europe/Berlin");
    // Berlin is one hour ahead of UTC in winter and two in summer, and summer time ends at 0100Z
    // on 29 October 2028. So 0059Z plus two hours and 0159Z plus one hour both read 0259.
    const struct {
        const char* line;
        const char* odate;
        const char* otime;
    } cases[] = {
        {"R:280316/1100Z @:QB2XYZ", "280316", "1200"},
        {"R:280701/1000Z @:QB2XYZ", "280701", "1200"},
        {"R:281029/0059Z @:QB2XYZ", "281029", "0259"},  // summer time
        {"R:281029/0159Z @:QB2XYZ", "281029", "0259"},  // the same hour again, in winter time
        {"R:280630/2330Z @:QB2XYZ", "280701", "0130"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DIRFILE r;
        READRLINE(r, c.line);
        EXPECT_EQ(r.ODATE.str(), c.odate);
        EXPECT_EQ(r.OTIME.str(), c.otime);
    }
}

TEST(RoutingLine, TheLastLineNamesTheOriginAndAllMakeThePath) {
    INITSOLADEF();
    UTCOFFSETSET = true;
    UTCOFFSETMIN = 540;
    DIRFILE r;
    r.FROMBBS = "QB1SOL";
    r.MAILBID = "BID1";
    READRLINE(r, "R:261220/0300Z @:QB2XYZ.JPN $:BID1");
    // The second call overwrites the BBS, date and time of the first but appends to the path.
    // 2300Z on the 19th plus 540 minutes is 0800 on the 20th.
    READRLINE(r, "R:261219/2300Z @:QB3ABC.JPN");
    EXPECT_EQ(r.FROMBBS.str(), "QB3ABC");
    EXPECT_EQ(r.FWDPATH.str(), "QB2XYZQB3ABC");
    EXPECT_EQ(r.ODATE.str(), "261220");
    EXPECT_EQ(r.OTIME.str(), "0800");
    EXPECT_EQ(r.SMARK1, 0) << "the line's own identifier holds nothing";

    READRLINE(r, "R:261219/2300Z no bbs");
    EXPECT_EQ(r.FROMBBS.str(), "QB3ABC") << "a line without @ keeps the BBS";
}

TEST(RoutingLine, AnotherIdentifierHoldsTheMessage) {
    INITSOLADEF();
    DIRFILE r;
    // The identifier has to be in the record before the line is read, because the line's "$:"
    // field is compared with it. A different one sets SMARK1 to 1.
    r.MAILBID = "BID1";
    READRLINE(r, "R:261220/0300Z @:QB2XYZ $:OTHER");
    EXPECT_EQ(r.SMARK1, 1);
}

TEST(RoutingLine, ThePathStopsGrowingBeforeItsLimit) {
    INITSOLADEF();
    DIRFILE r;
    // Twelve calls offer 72 characters, but the path stops at 48, so the last four leave it
    // unchanged. Without a Z the time needs no conversion, and no offset is set.
    for (int i = 0; i < 12; ++i) READRLINE(r, "R:261220/0300 @:QB2XYZ");
    EXPECT_EQ(r.FWDPATH.size(), 48u) << "eight callsigns of six; a ninth would reach 53";
}

}  // namespace
}  // namespace sola
