// The batch exchange as the called BBS meets it: partner BBSs that call in
// and announce it, played by the test at the simulator's caller port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string PROMPT = " >\r\n";

// One FWD.MB section: the partner line (port 1, all day) and its lists.
std::string section(const std::string& call, const std::string& lists = "@BULL\r\n") {
    return "F1 0023 " + call + "\r\n" + lists + "***EOF\r\n";
}

// A partner BBS played by the test: connected, greeted, its SID sent.
std::unique_ptr<Caller> partner(BbsFixture& bbs, const std::string& call, int port = 1) {
    auto c = bbs.call(call, port);
    EXPECT_TRUE(c->wait_for("[SOLA-1.98h-FH$]")) << c->link().received();
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->link().take();
    c->send_line("[TST-1.0-FH$]");
    return c;
}

void send_lines(Caller& c, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) c.send_line(l);
}

// A station without an FWD.MB section that sends a SID: at the default
// FWDFROM PARTNERS it stays a user (the console says so, once) and files
// nothing; with FWDFROM ANY it delivers its first block and is logged out
// without being offered anything.
TEST(BatchIn, ACallerWithoutASectionForwardsOnlyWhenAnyoneMay) {
    {
        BbsFixture bbs({.faster = FASTER});
        bbs.start();
        auto c = partner(bbs, "QC1BBS");
        ASSERT_TRUE(c->wait_for(PROMPT)) << c->link().received();
        c->send_line("[TST-1.0-FH$]");
        ASSERT_TRUE(c->wait_for(PROMPT)) << c->link().received();
        send_lines(*c, {"FB B QC1XYZ JPN ALL 11_QC1BBS 20", "F>"});
        ASSERT_TRUE(c->wait_for("*** What?\r\n{")) << c->link().received();
        ASSERT_TRUE(c->wait_for(PROMPT)) << c->link().received();
        c->send_line("B");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
        EXPECT_EQ(c->link().received().find("FS "), std::string::npos) << c->link().received();
        EXPECT_TRUE(live_with_bid(bbs.dir(), "11_QC1BBS").empty());
        const std::string notice = "QC1BBS sent a BBS identifier but has no FWD.MB section";
        EXPECT_EQ(occurrences(bbs.server().out(), notice), 1u) << bbs.server().out();
    }
    BbsFixture bbs({.faster = FASTER, .config = {"FWDFROM ANY"}});
    bbs.start();
    auto c = partner(bbs, "QC1BBS");
    send_lines(*c, {"FB B QC1XYZ JPN ALL 11_QC1BBS 20", "F>"});
    ASSERT_TRUE(c->wait_for("FS +\r\n")) << c->link().received();
    send_lines(*c, {"Unknown caller's news", "R:261201/0300Z @:QC1BBS.TOK.JPN", "hello", "\x1a"});
    EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
    // Nothing was offered to it.
    EXPECT_EQ(c->link().received().find("FB "), std::string::npos) << c->link().received();
    const auto got = live_with_bid(bbs.dir(), "11_QC1BBS");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].subject, "Unknown caller's news");
    EXPECT_EQ(got[0].fwdpath, "QC1BBS");
}

TEST(BatchIn, ProtocolErrorsEndTheConnection) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"an empty block", {"F>"}},
        {"a line not beginning with F", {"SB ALL @ JPN < QC1XYZ"}},
        {"a later line not beginning with F", {"FB B QC1XYZ JPN ALL 11_QC1BBS 20", "HELLO"}},
    };
    BbsFixture bbs({.faster = FASTER});
    bbs.prepare();
    bbs.dir().write("dat/FWD.MB", section("QC1BBS"));
    bbs.start();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = partner(bbs, "QC1BBS");
        send_lines(*c, k.lines);
        EXPECT_TRUE(c->wait_for("*** Protocol Error\r\n")) << c->link().received();
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
        // The logout ends with the beacon; only then is the port idle again.
        EXPECT_TRUE(bbs.logged_out(1, 20000));
    }
    EXPECT_TRUE(live_with_bid(bbs.dir(), "11_QC1BBS").empty());
}

TEST(BatchIn, TheSameBulletinOnTwoPortsIsTakenOnOne) {
    BbsFixture bbs({.ports = 2, .faster = FASTER});
    bbs.prepare();
    bbs.dir().write("dat/FWD.MB", section("QC1BBS") + section("QD1BBS"));
    bbs.start();
    auto first = partner(bbs, "QC1BBS", 1);
    auto second = partner(bbs, "QD1BBS", 2);
    const std::string offer = "FB B QC1XYZ JPN ALL 77_QC1BBS 20";
    send_lines(*first, {offer, "F>"});
    ASSERT_TRUE(first->wait_for("FS +\r\n")) << first->link().received();
    // While port 1 waits for the text, port 2 is offered the same bulletin.
    send_lines(*second, {offer, "FB B QD1XYZ JPN ALL 78_QD1BBS 20", "F>"});
    EXPECT_TRUE(second->wait_for("FS =+\r\n")) << second->link().received();
    send_lines(*second, {"Other news", "text", "\x1a"});
    send_lines(*first, {"Twice offered", "R:261201/0300Z @:QC1BBS", "text", "\x1a"});
    // Each partner gets B's next turn, the other's bulletin among it.
    EXPECT_TRUE(first->wait_for("78_QD1BBS")) << first->link().received();
    EXPECT_TRUE(second->wait_for("77_QC1BBS")) << second->link().received();
    EXPECT_EQ(live_with_bid(bbs.dir(), "77_QC1BBS").size(), 1u);
    EXPECT_EQ(live_with_bid(bbs.dir(), "78_QD1BBS").size(), 1u);
}

TEST(BatchIn, TheAnswerLettersOfOneBlock) {
    BbsFixture bbs({.faster = FASTER});
    bbs.prepare();
    bbs.dir().write("dat/FWD.MB", section("QC1BBS"));
    bbs.dir().write("dat/sola.rej", "B REJBBS\r\n");
    bbs.dir().write("dat/FWD.BID", today_stamp() + " KNOWN_QZ1\r\n");
    bbs.start();
    auto c = partner(bbs, "QC1BBS");
    send_lines(*c, {"FB B QC1XYZ JPN ALL 81_QC1BBS 20",     // taken
                    "FB B QC1XYZ REJBBS ALL 82_QC1BBS 20",  // refused by sola.rej
                    "FB B QC1XYZ JPN ALL KNOWN_QZ1 20",     // already here
                    "FB B QC1XYZ JPN ALL 84_QC1BBS 20",     // offered twice: not now ...
                    "FB B QC1XYZ JPN ALL 84_QC1BBS 20",     // ... but this time
                    "F>"});
    EXPECT_TRUE(c->wait_for("FS +--=+\r\n")) << c->link().received();
}

// A user's posting on port 1 puts its identifier in flight only while it
// lasts: once it has been filed, refused or broken off, a partner on port 2
// offering the same bulletin is answered from the identifier store.
TEST(BatchIn, APostingsIdentifierIsInFlightOnlyWhileItLasts) {
    BbsFixture bbs({.ports = 2, .faster = FASTER});
    bbs.prepare();
    // Nothing goes to the partner, so that each exchange ends with its "FQ".
    bbs.dir().write("dat/FWD.MB", section("QC1BBS", "@QC1BBS\r\n"));
    bbs.dir().write("dat/FWD.BID", today_stamp() + " KNOWN_QZ1\r\n");
    bbs.start();
    enum Ending { FILED, DUPLICATE, BROKEN_OFF };
    const struct {
        Ending ending;
        const char* bid;
        const char* answer;
    } cases[] = {
        {FILED, "POST1_QA9", "FS -\r\n"},
        {DUPLICATE, "KNOWN_QZ1", "FS -\r\n"},
        {BROKEN_OFF, "POST3_QA9", "FS +\r\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bid);
        auto user = bbs.call("QA2ABC", 1);
        ASSERT_TRUE(user->wait_for(PROMPT)) << user->link().received();
        user->send_line("SB ALL @ JPN $" + std::string(k.bid));
        if (k.ending == DUPLICATE) {
            EXPECT_TRUE(user->wait_for("NO - Duplicate BID\r\n")) << user->link().received();
            EXPECT_TRUE(user->wait_for(PROMPT)) << user->link().received();
        } else {
            EXPECT_TRUE(user->wait_for("Subject:\r\n")) << user->link().received();
            user->send_line("Local news");
            EXPECT_TRUE(user->wait_for("Pse Message #")) << user->link().received();
            user->send_line("a line of text");
            if (k.ending == FILED) {
                user->send_line("/EX");
                EXPECT_TRUE(user->wait_for(PROMPT)) << user->link().received();
            } else {
                user->link().read_for(300);
                user.reset();  // the user hangs up in the middle of the text
                EXPECT_TRUE(bbs.logged_out(1, 20000));
            }
        }

        auto c = partner(bbs, "QC1BBS", 2);
        send_lines(*c, {"FB B QC1XYZ JPN ALL " + std::string(k.bid) + " 20", "F>"});
        EXPECT_TRUE(c->wait_for(k.answer)) << c->link().received();
        if (k.ending == BROKEN_OFF)
            send_lines(*c, {"Their news", "R:261201/0300Z @:QC1BBS", "text", "\x1a"});
        EXPECT_TRUE(c->wait_for("FF\r\n")) << c->link().received();
        c->send_line("FQ");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
        EXPECT_TRUE(bbs.logged_out(2, 20000));
        if (user) {
            user->send_line("B");
            EXPECT_TRUE(user->wait_for("*** DISCONNECTED", 20000));
            EXPECT_TRUE(bbs.logged_out(1, 20000));
        }
    }
}

}  // namespace
}  // namespace sola::e2e
