// Links on the simulated air as the TNCs report them: connect and
// disconnect with carrier on both ends, the refusals and failures, and the
// faults a test can inject.
#include <gtest/gtest.h>

#include "tnc_fixture.h"

namespace sola::sim {
namespace {

// Each test puts TNCs, and in some cases plain stations, on one Air, types commands or makes
// calls, lets simulated time run and compares the exact text each host was shown. Reading with
// shown also empties that output, so every expectation covers only what came since the last read,
// and bare calls to it discard setup text. Time moves only through the Air, which makes the
// timeouts exact. The expected text depends on the mode a TNC is in when an event reaches it.
TEST(Links, ConnectAndDisconnectShowOnBothTncsAndOnCarrier) {
    Air air;
    auto a = air.tnc("JA1BBS");
    auto b = air.tnc("JA2BBS");
    air.type(*a, "C JA2BBS VIA JA1DIG,JA3DIG\r");
    air.settle();
    EXPECT_EQ(air.shown(*a), "\r\n*** CONNECTED to JA2BBS VIA JA1DIG,JA3DIG\r\n");
    // The called side lists the digipeaters in reverse, as its own path back to the caller.
    EXPECT_EQ(air.shown(*b), "\r\n*** CONNECTED to JA1BBS VIA JA3DIG,JA1DIG\r\n");
    EXPECT_TRUE(a->lines().cd);
    EXPECT_TRUE(b->lines().cd);
    EXPECT_EQ(a->mode(), Tnc::Mode::Converse);  // NEWMODE ON: data mode from the C command on

    air.type(*a, "hello\r");
    EXPECT_EQ(air.shown(*b), "hello\r\n");

    // Ctrl-C leaves converse mode, so the following C is read as a command; without a callsign it
    // reports the link state.
    air.type(*a, "\x03");
    air.type(*a, "C\r");
    EXPECT_EQ(air.shown(*a), "cmd:Link state is: CONNECTED to JA2BBS VIA JA1DIG,JA3DIG\r\ncmd:");
    air.type(*a, "D\r");
    air.settle();
    // A was already in command mode with its prompt shown, so no second "cmd:" follows the report.
    // B gets one because it changes mode.
    EXPECT_EQ(air.shown(*a), "cmd:\r\n*** DISCONNECTED\r\n");
    // B was in converse mode: the end of the link brings it back to command mode.
    EXPECT_EQ(air.shown(*b), "*** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(b->mode(), Tnc::Mode::Command);
    EXPECT_FALSE(a->lines().cd);
    EXPECT_FALSE(b->lines().cd);
}

TEST(Links, RefusedAndUnansweredConnects) {
    struct Case {
        const char* name;
        const char* setup;  // typed at JA2BBS first
        bool refuse;
        bool power_off;
        const char* target;
        const char* caller_sees;
        const char* called_sees;
        Ms after;  // how long until the caller's TNC gives up
    };
    // A refusal is an answer, so the caller sees busy at once and the called host is told who
    // tried. An unknown or unpowered station gives no answer, so the caller runs through its
    // retries for about 4000 ms and the other host sees nothing.
    const Case cases[] = {
        {"CONOK OFF", "CONOK OFF\r", false, false, "JA2BBS",
         "\r\n*** JA2BBS busy\r\n*** DISCONNECTED\r\ncmd:", "\r\n*** connect request: JA1BBS\r\n",
         0},
        {"refuse fault", "", true, false, "JA2BBS",
         "\r\n*** JA2BBS busy\r\n*** DISCONNECTED\r\ncmd:", "\r\n*** connect request: JA1BBS\r\n",
         0},
        {"unknown callsign", "", false, false, "JA7NOB",
         "\r\n*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:", "", 4000},
        {"powered off", "", false, true, "JA2BBS",
         "\r\n*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:", "", 4000},
    };
    for (const Case& c : cases) {
        Air air;
        auto a = air.tnc("JA1BBS");
        auto b = air.tnc("JA2BBS");
        air.type(*b, c.setup);
        b->set_refuse(c.refuse);
        if (c.power_off) b->power(false, air.now);
        air.shown(*b);
        air.type(*a, std::string("C ") + c.target + "\r");
        if (c.after > 0) {
            // Nothing may show at 3900 ms, and the 200 ms below carry the time to 4100, so the
            // timeout is pinned between the two.
            air.pass(c.after - 100);
            EXPECT_EQ(air.shown(*a), "") << c.name << ": gave up too early";
        }
        air.pass(200);
        EXPECT_EQ(air.shown(*a), c.caller_sees) << c.name;
        EXPECT_EQ(air.shown(*b), c.called_sees) << c.name;
        EXPECT_FALSE(a->connected()) << c.name;
    }
}

TEST(Links, AConnectedTncAnswersBusy) {
    Air air;
    auto bbs = air.tnc("JA1BBS");
    Station first(air.radio, "JA1ABC");
    Station second(air.radio, "JA1DEF");
    first.connect("JA1BBS", {}, air.now);
    air.settle();
    second.connect("JA1BBS", {}, air.now);
    air.settle();
    EXPECT_TRUE(first.connected());
    EXPECT_EQ(second.last_outcome, Station::Event::Busy);
    // The existing link is untouched. The request is reported at once because the TNC is in
    // converse mode, not transparent.
    EXPECT_EQ(air.shown(*bbs), "\r\n*** CONNECTED to JA1ABC\r\n*** connect request: JA1DEF\r\n");
}

// A transparent TNC hands its host nothing but the caller's data: a
// refused connect, and the end of the link, are told once the TNC is back
// in command mode.
TEST(Links, ReportsWaitWhileTheTncIsTransparent) {
    struct Case {
        const char* name;
        bool escape;  // the host escapes; otherwise the caller hangs up
        const char* then_shown;
    };
    const Case cases[] = {
        {"host escapes", true, "*** connect request: JA1DEF\r\ncmd:"},
        {"caller hangs up", false, "*** connect request: JA1DEF\r\n*** DISCONNECTED\r\ncmd:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Air air;
        auto bbs = air.tnc("JA1BBS");
        Station first(air.radio, "JA1ABC");
        Station second(air.radio, "JA1DEF");
        first.connect("JA1BBS", {}, air.now);
        air.settle();
        air.type(*bbs, "\x03");
        air.type(*bbs, "T\r");
        air.shown(*bbs);
        // Data is sent before and after the refused call, so a report slipped into the stream
        // would show up between the two lines.
        first.send("line one\r", air.now);
        second.connect("JA1BBS", {}, air.now);
        air.settle();
        first.send("line two\r", air.now);
        air.settle();
        EXPECT_EQ(second.last_outcome, Station::Event::Busy);
        EXPECT_EQ(air.shown(*bbs), "line one\rline two\r");
        if (c.escape) {
            // The escape needs silence on both sides: 1000 ms before the first Ctrl-C and 1000 ms
            // after the last.
            air.pass(1000);
            for (int i = 0; i < 3; ++i) {
                air.type(*bbs, "\x03");
                air.pass(100);
            }
            air.pass(1000);
        } else {
            first.disconnect(air.now);
            air.settle();
        }
        // The held reports come in the order they happened, and the prompt follows them. After an
        // escape the link is still up, so there is no DISCONNECTED line.
        EXPECT_EQ(air.shown(*bbs), c.then_shown);
    }
}

TEST(Links, DropAfterNBytesFailsTheLinkOnBothEnds) {
    Air air;
    auto bbs = air.tnc("JA1BBS");
    Station caller(air.radio, "JA1ABC");
    caller.connect("JA1BBS", {}, air.now);
    air.settle();
    air.shown(*bbs);
    // Five of the ten bytes may cross before the link fails, so the host sees "01234" and then the
    // failure text.
    bbs->set_drop_after(5);
    caller.send("0123456789", air.now);
    air.settle();
    EXPECT_EQ(air.shown(*bbs), "01234\r\n*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:");
    EXPECT_FALSE(caller.connected());
    EXPECT_FALSE(bbs->lines().cd);
    // What crossed before the failure is counted as carried, the rest not.
    EXPECT_EQ(air.radio.carried_total(), 5);
}

TEST(Links, LinkSpeedPacesDataAndAFullBufferDropsCts) {
    Air air;
    auto bbs = air.tnc("JA1BBS");
    Station caller(air.radio, "JA1ABC");
    // At 100 bytes a second the 50 bytes need 500 ms: about 25 have arrived after 250 ms, checked
    // with a margin of 5, and all of them after 550 ms.
    bbs->set_speed(100);
    caller.connect("JA1BBS", {}, air.now);
    air.settle();
    air.type(*bbs, "\x03");
    air.type(*bbs, "T\r");
    air.type(*bbs, std::string(50, 'x'));
    air.pass(250);
    const std::size_t early = caller.unread().size();
    EXPECT_GE(early, 20u);
    EXPECT_LE(early, 30u);
    air.pass(300);
    EXPECT_EQ(caller.unread().size(), 50u);

    EXPECT_TRUE(bbs->lines().cts);
    // Typing as many bytes as hold_at gives is enough to drop CTS. It rises again once the link
    // has carried enough of them away.
    air.type(*bbs, std::string(air.radio.hold_at(bbs.get()), 'y'));
    EXPECT_FALSE(bbs->lines().cts);
    air.pass(40'000);
    EXPECT_TRUE(bbs->lines().cts);
}

TEST(Links, HostSideFaults) {
    Air air;
    auto bbs = air.tnc("JA1BBS");

    // The answer suppressed here is lost, not postponed: the delayed read further down shows a
    // single CONOK answer.
    bbs->set_silent(true);
    air.type(*bbs, "CONOK\r");
    EXPECT_EQ(air.shown(*bbs), "");
    bbs->set_silent(false);

    bbs->set_delay(500);
    air.type(*bbs, "CONOK\r");
    EXPECT_EQ(air.shown(*bbs), "");
    // The delay is exact: still nothing after 499 ms, and the whole answer one millisecond later.
    air.pass(499);
    EXPECT_EQ(air.shown(*bbs), "");
    air.pass(1);
    EXPECT_EQ(air.shown(*bbs), "CONOK ON\r\ncmd:");
    bbs->set_delay(0);

    Station caller(air.radio, "JA1ABC");
    caller.connect("JA1BBS", {}, air.now);
    air.settle();
    air.shown(*bbs);
    // Switching off during a link takes DSR and carrier away from the host and ends the link for
    // the caller too.
    bbs->power(false, air.now);
    air.settle();
    EXPECT_FALSE(bbs->lines().dsr);
    EXPECT_FALSE(bbs->lines().cd);
    EXPECT_FALSE(caller.connected());
    air.type(*bbs, "CONOK\r");
    EXPECT_EQ(air.shown(*bbs), "");

    bbs->power(true, air.now);
    EXPECT_TRUE(bbs->lines().dsr);
    // Only the end is compared, since power-on text may come before the prompt.
    EXPECT_TRUE(air.shown(*bbs).ends_with("cmd:"));
}

}  // namespace
}  // namespace sola::sim
