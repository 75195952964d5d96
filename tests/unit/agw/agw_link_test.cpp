// The TNC-2 on a software modem's AGW interface, against a scripted modem:
// how each command, report and modem line maps onto AGW frames, and the
// workarounds for what the modem does not do the TNC-2 way.
#include <gtest/gtest.h>

#include <algorithm>

#include "modem_script.h"

namespace sola::agw {
namespace {

using Frames = std::vector<std::string>;

const std::string CONNECTED_TO_US("*** CONNECTED To Station QA1ABC\r\0", 33);
const std::string CONNECTED_BY_US("*** CONNECTED With Station QA1XYZ\r\0", 35);
const std::string DISCONNECTED("*** DISCONNECTED From Station QA1XYZ\r\0", 38);
const std::string RETRYOUT("*** DISCONNECTED RETRYOUT With QA1XYZ\r\0", 39);

TEST(AgwLink, StartsWithRawFramesOnAndTheCallRegistered) {
    AgwLink link;
    sim::Tnc tnc(link, "QA1BBS", 0);
    EXPECT_FALSE(tnc.lines().dsr);  // no modem yet
    link.connection_up(0);
    EXPECT_TRUE(tnc.lines().dsr);
    std::vector<std::string> seen;
    for (const Frame& f : link.take_output()) seen.push_back(describe(f));
    EXPECT_EQ(seen, (Frames{"k", "X QA1BBS>"}));
}

TEST(AgwLink, AnIncomingCallTakesItsPathFromTheSabm) {
    ModemScript m;
    m.sabm("QA1ABC", {"QA1DG1", "QA1DG2"});
    EXPECT_EQ(m.to_modem(), Frames{});  // registered: the modem answers by itself
    m.modem('C', "QA1ABC", "QA1BBS", CONNECTED_TO_US);
    EXPECT_EQ(m.shown(), "\r\n*** CONNECTED to QA1ABC VIA QA1DG2,QA1DG1\r\n");
    EXPECT_TRUE(m.tnc.lines().cd);
    // Linked: no second caller may be taken by the modem.
    EXPECT_EQ(m.to_modem(), Frames{"x QA1BBS>"});

    m.modem('d', "QA1ABC", "QA1BBS", std::string("*** DISCONNECTED From Station QA1ABC\r\0", 38));
    EXPECT_EQ(m.shown(), "*** DISCONNECTED\r\ncmd:");
    EXPECT_FALSE(m.tnc.lines().cd);
    EXPECT_EQ(m.to_modem(), Frames{"X QA1BBS>"});
}

TEST(AgwLink, RefusedCallersGetADmThroughRawFrames) {
    struct Case {
        const char* name;
        bool conok_off;
        bool linked;
        const char* shown;
    };
    for (const Case c : {Case{"CONOK OFF", true, false, "\r\n*** connect request: QA1DEF\r\n"},
                         Case{"already linked", false, true, "*** connect request: QA1DEF\r\n"}}) {
        ModemScript m;
        if (c.conok_off) m.type("CONOK OFF\r");
        if (c.linked) m.caller_linked(/*transparent=*/false);
        m.shown();
        m.to_modem();
        m.sabm("QA1DEF", {"QA1DG1"});
        EXPECT_EQ(m.shown(), c.shown) << c.name;
        // DM, F=1: to the caller (C bit clear), from us (C bit set), back
        // through the digipeater (H bit clear).
        EXPECT_EQ(m.to_modem(), Frames{"K QA1BBS>QA1DEF [23] \\x00\\xA2\\x82b\\x88\\x8A\\x8C`"
                                       "\\xA2\\x82b\\x84\\x84\\xA6\\xE0\\xA2\\x82b\\x88\\x8E"
                                       "ba\\x1F"})
            << c.name;
    }
}

TEST(AgwLink, ACallerTheModemTookWhileTheTncWouldNotIsSentAway) {
    ModemScript m;
    m.type("CONOK OFF\r");
    m.shown();
    m.to_modem();
    // The modem accepted before it had the unregister.
    m.modem('C', "QA1ABC", "QA1BBS", CONNECTED_TO_US);
    EXPECT_EQ(m.shown(), "\r\n*** connect request: QA1ABC\r\n");
    EXPECT_EQ(m.to_modem(), Frames{"d QA1BBS>QA1ABC"});
    EXPECT_FALSE(m.tnc.connected());
    m.modem('d', "QA1ABC", "QA1BBS", std::string("*** DISCONNECTED From Station QA1ABC\r\0", 38));
    EXPECT_EQ(m.shown(), "");
}

TEST(AgwLink, OutgoingConnectsAndHowTheyEnd) {
    struct Case {
        const char* name;
        const char* command;
        const char* request;
        char notice;
        const std::string* text;
        const char* shown;
    };
    const Case cases[] = {
        {"direct", "C QA1XYZ\r", "C QA1BBS>QA1XYZ", 'C', &CONNECTED_BY_US,
         "\r\n*** CONNECTED to QA1XYZ\r\n"},
        {"via", "C QA1XYZ VIA QA1DG1,QA1DG2\r",
         "v QA1BBS>QA1XYZ [21] \\x02QA1DG1\\x00\\x00\\x00\\x00QA1DG2\\x00\\x00\\x00\\x00", 'C',
         &CONNECTED_BY_US, "\r\n*** CONNECTED to QA1XYZ VIA QA1DG1,QA1DG2\r\n"},
        {"busy", "C QA1XYZ\r", "C QA1BBS>QA1XYZ", 'd', &DISCONNECTED,
         "\r\n*** QA1XYZ busy\r\n*** DISCONNECTED\r\ncmd:"},
        {"absent", "C QA1XYZ\r", "C QA1BBS>QA1XYZ", 'd', &RETRYOUT,
         "\r\n*** retry count exceeded\r\n*** DISCONNECTED\r\ncmd:"},
    };
    for (const Case& c : cases) {
        ModemScript m;
        m.type(c.command);
        EXPECT_EQ(m.shown(), "") << c.name;  // NEWMODE: converse mode from the command on
        EXPECT_EQ(m.to_modem(), (Frames{"x QA1BBS>", c.request})) << c.name;
        m.modem(c.notice, "QA1XYZ", "QA1BBS", *c.text);
        EXPECT_EQ(m.shown(), c.shown) << c.name;
    }
}

TEST(AgwLink, ADisconnectWhileConnectingIsReportedAtOnceAndTheLateLinkEnded) {
    ModemScript m;
    m.type("C QA1XYZ\r");
    m.type("\x03");
    m.shown();
    m.to_modem();
    m.type("D\r");
    EXPECT_EQ(m.shown(), "\r\n*** DISCONNECTED\r\ncmd:");
    EXPECT_EQ(m.to_modem(), (Frames{"d QA1BBS>QA1XYZ", "X QA1BBS>"}));
    // The modem went on trying and got through: the link is ended unseen.
    m.modem('C', "QA1XYZ", "QA1BBS", CONNECTED_BY_US);
    m.modem('d', "QA1XYZ", "QA1BBS", DISCONNECTED);
    EXPECT_EQ(m.shown(), "");
    EXPECT_EQ(m.to_modem(), Frames{"d QA1BBS>QA1XYZ"});
    EXPECT_FALSE(m.tnc.connected());
}

Frames data_frames(ModemScript& m) {
    Frames r;
    for (const std::string& f : m.to_modem())
        if (f[0] == 'D') r.push_back(f);
    return r;
}

// The data frames sent `ms` from now, none of them earlier.
Frames due_after(ModemScript& m, Ms ms) {
    m.pass(ms - 10);
    EXPECT_EQ(data_frames(m), Frames{}) << "before " << ms << " ms";
    m.pass(10);
    return data_frames(m);
}

// The modem's answer to every count query sent since the last look.
void answer_polls(ModemScript& m, int outstanding) {
    const Frames sent = m.to_modem();
    const auto polls = std::count_if(sent.begin(), sent.end(), [](auto& f) { return f[0] == 'Y'; });
    m.outstanding(outstanding, static_cast<int>(polls));
}

TEST(AgwLink, DataIsGatheredToPaclenOrUntilPactimeRuns) {
    ModemScript m;
    m.type("PACLEN 100\rPACTIME AFTER 5\r");
    m.caller_linked();
    m.type(std::string(150, 'a'));
    m.pass(480);
    m.type("b");  // AFTER: the pause starts again
    // The whole frame PACTIME after the burst began (the modem is idle:
    // below), the part-filled one PACTIME after the last byte.
    EXPECT_EQ(due_after(m, 20), Frames{"D QA1BBS>QA1ABC [100] " + std::string(72, 'a') + "..."});
    EXPECT_EQ(due_after(m, 480), Frames{"D QA1BBS>QA1ABC [51] " + std::string(50, 'a') + "b"});

    m.tnc.host_break(m.now);
    m.type("PACTIME EVERY 5\rT\r");
    m.to_modem();
    m.type("c");
    m.pass(300);
    m.type("d");  // EVERY: counted from the first byte
    EXPECT_EQ(due_after(m, 200), Frames{"D QA1BBS>QA1ABC [2] cd"});
}

// Given a burst's first frame at once, an idle modem would be on the air
// with it before the rest came: whole frames wait for the part-filled end,
// up to a window of them.
TEST(AgwLink, TheFramesOfABurstGoToAnIdleModemTogether) {
    ModemScript m;
    m.caller_linked();
    const std::size_t paclen = m.tnc.packet_length();
    m.type(std::string(2 * paclen + 5, 'a'));
    EXPECT_EQ(due_after(m, 1000).size(), 3u);  // two whole frames and the end
    m.outstanding(0);                          // all three acknowledged: idle again

    m.type(std::string(m.tnc.window() * paclen, 'b'));
    EXPECT_EQ(data_frames(m).size(), m.tnc.window());  // a window's worth: at once
}

TEST(AgwLink, InConverseModeALineGoesOutAtItsCr) {
    ModemScript m;
    m.caller_linked(/*transparent=*/false);
    m.type("hello");
    EXPECT_EQ(data_frames(m), Frames{});
    m.type("\r");
    EXPECT_EQ(data_frames(m), Frames{"D QA1BBS>QA1ABC [6] hello\\r"});
}

TEST(AgwLink, EveryByteValueCrossesBothWays) {
    ModemScript m;
    m.caller_linked();
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    m.modem('D', "QA1ABC", "QA1BBS", all);
    EXPECT_EQ(m.shown(), all);
    m.type(all);
    m.pass(1000);
    std::string sent;
    for (const Frame& f : m.link.take_output())
        if (f.kind == 'D') sent += f.data;
    // A lone 03h is data in transparent mode: only the guarded escape is not.
    EXPECT_EQ(sent, all);
}

TEST(AgwLink, ADisconnectWaitsUntilNothingIsOutstanding) {
    ModemScript m;
    m.type("PACLEN 10\r");
    m.caller_linked();
    m.type("0123456789");
    m.pass(1000);  // sent, and its count asked for
    EXPECT_EQ(m.to_modem(), (Frames{"D QA1BBS>QA1ABC [10] 0123456789", "Y QA1BBS>QA1ABC"}));
    m.type("ab");
    m.tnc.host_break(m.now);
    m.type("D\r");
    // What is left goes first; the disconnect waits for the count.
    EXPECT_EQ(m.to_modem(), (Frames{"D QA1BBS>QA1ABC [2] ab", "Y QA1BBS>QA1ABC"}));
    m.outstanding(0);  // the answer to the query from before the last data frame
    EXPECT_EQ(m.to_modem(), Frames{});
    m.outstanding(1);
    m.pass(AgwLink::POLL_MS);
    EXPECT_EQ(m.to_modem(), Frames{"Y QA1BBS>QA1ABC"});
    m.type("C\r");
    EXPECT_EQ(m.shown(), "\r\ncmd:cmd:Link state is: DISCONNECT in progress\r\ncmd:");
    m.outstanding(0);
    EXPECT_EQ(m.to_modem(), Frames{"d QA1BBS>QA1ABC"});
    m.modem('d', "QA1ABC", "QA1BBS", std::string("*** DISCONNECTED From Station QA1ABC\r\0", 38));
    EXPECT_EQ(m.shown(), "\r\n*** DISCONNECTED\r\n");
}

TEST(AgwLink, ASecondDisconnectEndsTheLinkAtOnce) {
    ModemScript m;
    m.caller_linked();
    m.type("data");
    m.pass(1100);
    m.type("\x03\x03\x03");
    m.pass(1100);
    m.type("D\r");
    m.to_modem();
    m.type("D\r");
    EXPECT_EQ(m.to_modem(), Frames{"d QA1BBS>QA1ABC"});
}

// The modem's queue is kept full: CTS holds the host at two windows of
// frames and one, and lets it go as soon as one frame is confirmed; a
// part-filled packet meanwhile waits for the rest instead of taking a place
// in the modem's window.
TEST(AgwLink, CtsHoldsTheHostOnlyWhileTheModemHasTwoWindowsQueued) {
    ModemScript m;
    m.caller_linked();
    const std::size_t paclen = m.tnc.packet_length();
    m.type(std::string(AgwLink::HOLD_FRAMES * paclen - 1, 'x'));
    EXPECT_TRUE(m.tnc.lines().cts);
    m.type("x" + std::string(10, 'y'));
    EXPECT_FALSE(m.tnc.lines().cts);
    answer_polls(m, static_cast<int>(AgwLink::HOLD_FRAMES));  // nothing sent yet
    EXPECT_FALSE(m.tnc.lines().cts);
    m.pass(2000);
    EXPECT_EQ(data_frames(m), Frames{});  // the ten bytes wait while the host is held
    m.outstanding(static_cast<int>(AgwLink::HOLD_FRAMES) - 1);
    EXPECT_TRUE(m.tnc.lines().cts);
}

// A part-filled frame sent while the modem has a whole window (MAXFRAME)
// queued behind the one on the air would only take a place that more bytes
// could fill: it waits, and has a whole PACTIME once the queue is shorter.
TEST(AgwLink, APartFilledFrameWaitsWhileTheModemHasAWindowQueued) {
    ModemScript m;
    m.caller_linked();
    const std::size_t paclen = m.tnc.packet_length();
    m.type(std::string(2 * m.tnc.window() * paclen, 'x') + "yyy");
    EXPECT_TRUE(m.tnc.lines().cts);
    answer_polls(m, static_cast<int>(2 * m.tnc.window()));
    m.pass(2000);
    EXPECT_EQ(data_frames(m), Frames{});
    m.outstanding(static_cast<int>(m.tnc.window()));  // a window was acknowledged
    EXPECT_EQ(due_after(m, 1000), Frames{"D QA1BBS>QA1ABC [3] yyy"});
}

TEST(AgwLink, TheBacklogCountsTheBytesOfShortFrames) {
    ModemScript m;
    m.caller_linked(/*transparent=*/false);
    for (std::size_t i = 0; i < 2 * AgwLink::HOLD_FRAMES; ++i) m.type("ok\r");
    EXPECT_EQ(data_frames(m).size(), 2 * AgwLink::HOLD_FRAMES);
    EXPECT_TRUE(m.tnc.lines().cts);
}

TEST(AgwLink, TheModemsLinkSettingsAreAnsweredAndNamedOnce) {
    ModemScript m;
    std::vector<std::string> notices;
    m.link.on_notice = [&notices](const std::string& n) { notices.push_back(n); };
    m.type("MAXFRAME 7\rMAXFRAME 2\rFRACK 5\rPACLEN 0\rRETRY 3\r");
    EXPECT_EQ(m.shown(),
              "MAXFRAME was 4\r\ncmd:MAXFRAME was 7\r\ncmd:FRACK was 3\r\ncmd:"
              "PACLEN was 128\r\ncmd:RETRY was 10\r\ncmd:");
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_TRUE(notices[0].starts_with("MAXFRAME is answered but not applied: Direwolf"))
        << notices[0];
    EXPECT_TRUE(notices[1].starts_with("FRACK ")) << notices[1];
    EXPECT_TRUE(notices[2].starts_with("RETRY ")) << notices[2];
}

TEST(AgwLink, TheBeaconIsARawUiFrameWithTheTextAsItIs) {
    ModemScript m;
    // Text the modem's unproto request would rewrite: "<0x41>" and a NUL-free
    // Shift-JIS pair, with the pass character's CR.
    m.type("BT <QA1BBS SOLA> Mail For:\x16\r <0x41> \x82\xa0\rUNPROTO MAIL VIA QA1DG1\r");
    m.to_modem();
    m.type("BEACON EVERY 1\r");
    EXPECT_EQ(m.to_modem(),
              Frames{"K QA1BBS>BEACON [58] \\x00\\x84\\x8A\\x82\\x86\\x9E\\x9C\\xE0\\xA2\\x82b\\x84"
                     "\\x84\\xA6`\\xA2\\x82b\\x88\\x8Eba\\x03\\xF0<QA1BBS SOLA> Mail For:\\r "
                     "<0x41> \\x82\\xA0"});
}

TEST(AgwLink, ALostModemEndsTheLinkAndANewConnectionRegistersAgain) {
    ModemScript m;
    m.caller_linked();
    m.link.connection_lost(m.now);
    m.settle();
    EXPECT_EQ(m.shown(), "\r\n*** DISCONNECTED\r\ncmd:");
    EXPECT_FALSE(m.tnc.lines().dsr);
    EXPECT_EQ(m.to_modem(), Frames{});
    m.type("C QA1XYZ\r\x03");
    m.pass(10);
    EXPECT_EQ(m.shown(), "\r\ncmd:\r\n*** retry count exceeded\r\n*** DISCONNECTED\r\n");
    m.link.connection_up(m.now);
    EXPECT_EQ(m.to_modem(), (Frames{"k", "X QA1BBS>"}));
}

TEST(AgwLink, EndingTheBridgeEndsEveryLinkFirst) {
    ModemScript m;
    m.caller_linked();
    m.link.end_links(m.now);
    EXPECT_EQ(m.to_modem(), Frames{"d QA1BBS>QA1ABC"});
    EXPECT_TRUE(m.link.has_links());  // until the modem confirms
    m.modem('d', "QA1ABC", "QA1BBS", std::string("*** DISCONNECTED From Station QA1ABC\r\0", 38));
    EXPECT_FALSE(m.link.has_links());
    // No call is taken in the last moments.
    m.pass(100);
    EXPECT_EQ(m.to_modem(), Frames{});
    m.modem('C', "QA1DEF", "QA1BBS", std::string("*** CONNECTED To Station QA1DEF\r\0", 33));
    EXPECT_EQ(m.to_modem(), Frames{"d QA1BBS>QA1DEF"});
}

}  // namespace
}  // namespace sola::agw
