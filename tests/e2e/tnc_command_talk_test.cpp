// What the TNC says in command mode is never a caller's input: a station
// that calls the busy TNC while the server switches it to transparent mode
// makes it report "*** connect request", and a caller who connects while a
// logout says "D" and renews the beacon meets the TNC's prompts. Neither
// the session nor a forwarding partner may take those bytes for its own.
#include <gtest/gtest.h>

#include <string>

#include "sim/escaped_text.h"
#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string SID = "[SOLA-1.98h-FH$]";
const std::string PROMPT = " >\r\n";
const std::string WHAT = "*** What?";

// Waits until the TNC has received `text` from its BBS (after what earlier
// waits took).
bool tnc_heard(BbsFixture& bbs, const std::string& tnc, const std::string& text) {
    const std::string answer = bbs.control("WAITBBS " + tnc + " " + std::to_string(20000 * FASTER) +
                                           " " + sim::escape_bytes(text));
    return answer.starts_with("OK");
}

// A station calls the TNC, which is busy: it reports the request to its BBS.
void busy_call(BbsFixture& bbs, const std::string& tnc, const std::string& station) {
    EXPECT_EQ(bbs.control("STATION " + station), "OK");
    EXPECT_EQ(bbs.control("CONNECT " + station + " " + tnc), "BUSY");
}

// The caller is greeted and a send line is taken as such; nothing is
// answered "*** What?".
void clean_session(Caller& c) {
    EXPECT_TRUE(c.wait_for(SID + "\r\n", 20000)) << c.link().received();
    EXPECT_TRUE(c.wait_for(PROMPT, 20000)) << c.link().received();
    c.send_line("SB ALL");
    EXPECT_TRUE(c.wait_for("Subject:\r\n", 20000)) << c.link().received();
    c.send_line("Clean");
    c.send_line("/EX");
    EXPECT_TRUE(c.wait_for(PROMPT, 20000)) << c.link().received();
    const std::string got = c.link().received();
    EXPECT_EQ(got.find(WHAT), std::string::npos) << got;
    // The identifier line is the session's first.
    const std::size_t connected = got.find("*** CONNECTED to ");
    ASSERT_NE(connected, std::string::npos) << got;
    EXPECT_EQ(got.substr(got.find('\n', connected) + 1, SID.size()), SID) << got;
}

// The station calls while the server waits before "T" (the TNC in converse
// mode), after its Ctrl-C (command mode, the prompt read), or right after
// "T".
TEST(TncCommandTalk, AStationCallingBeforeTheSessionIsNoInput) {
    BbsFixture bbs({.faster = FASTER});
    bbs.start();
    const std::string tnc = bbs.tnc_call(1);
    int n = 0;
    for (const char* after : {"", "\x03", "\x03T\r"}) {
        SCOPED_TRACE(std::string("after ") + sim::escape_bytes(after));
        auto caller = bbs.call("QA1CL" + std::string(1, static_cast<char>('A' + n)));
        if (*after != '\0') {
            ASSERT_TRUE(tnc_heard(bbs, tnc, after));
        }
        busy_call(bbs, tnc, "QA2BY" + std::string(1, static_cast<char>('A' + n++)));
        clean_session(*caller);
        caller->send_line("B");
        EXPECT_TRUE(caller->wait_for("*** DISCONNECTED", 20000));
        EXPECT_TRUE(bbs.logged_out(1, 20000));
    }
}

// The next caller connects after the logout's "D", while its Ctrl-C before
// the beacon goes out, in the middle of the beacon, or right after it; on
// a TNC that answers at once, and on one whose answers come late (a slow
// line, a loaded host), so that its reports and prompts reach the server
// after what the server did next.
TEST(TncCommandTalk, ACallerDuringALogoutGetsACleanSession) {
    BbsFixture bbs({.faster = FASTER});
    bbs.start();
    const std::string tnc = bbs.tnc_call(1);
    int n = 0;
    auto next_call = [&n] {
        ++n;
        return "QA1" + std::string(1, static_cast<char>('A' + n / 26)) +
               static_cast<char>('A' + n % 26) + "L";
    };
    auto current = bbs.call(next_call());
    EXPECT_TRUE(current->wait_for(PROMPT, 20000)) << current->link().received();
    for (const int delay : {0, 300, 1200}) {
        ASSERT_EQ(bbs.control("FAULT " + tnc + " DELAY " + std::to_string(delay)), "OK");
        for (const char* after : {"\x03"
                                  "D\r",
                                  "\x03"
                                  "D\r\x03",
                                  "\x03"
                                  "D\r\x03"
                                  "BT <",
                                  "\x03"
                                  "D\r\x03"
                                  "BT <QA9BBS SOLA> Mail For:\x16\r"}) {
            SCOPED_TRACE("answers " + std::to_string(delay) + " ms late, next after " +
                         sim::escape_bytes(after));
            current->send_line("B");
            ASSERT_TRUE(tnc_heard(bbs, tnc, after));
            current = bbs.call(next_call());
            clean_session(*current);
        }
    }
}

// A plain (mode M) forwarding run during which a station calls the
// partner's TNC before its session began: the partner must not answer it
// with "*** What?", or the sender, which hangs up at a line with "*",
// leaves the message unmarked and sends it again next time.
TEST_F(BbsNetwork, ModeMRunWithAStationCallingThePartnerFilesTheMessageOnce) {
    BbsFixture& a = bbs("QA1BBS",
                        "M1 0023 QB1BBS\r\n"
                        "C QB1BBS-1\r\nR CONNECTED\r\n"
                        "@QB1BBS\r\n"
                        "***EOF\r\n");
    BbsFixture& b = bbs("QB1BBS", "");
    for (BbsFixture* x : {&a, &b})
        x->dir().write("CONFIG.BBS", x->dir().read("CONFIG.BBS") + "FTIME1 2401\r\n");
    a.start();
    b.start();
    post_message(a, "QA2ABC", "SP QB3USR @ QB1BBS", "Once only", "Private words");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        const std::size_t ended = occurrences(a.server().out(), "Forwarding End. [1]");
        start_forwarding({&a});
        if (run == 0) {
            ASSERT_TRUE(tnc_heard(b, "QB1BBS-1", "\x03"));  // B switches to transparent
            busy_call(b, "QB1BBS-1", "QC2BSY");
        }
        EXPECT_TRUE(a.server().wait_for_out(
            [ended](const std::string& out) {
                return occurrences(out, "Forwarding End. [1]") > ended;
            },
            120000))
            << a.server().out();
    }
    int filed = 0;
    for (const StoredMessage& m : stored_messages(b.dir())) filed += m.subject == "Once only";
    EXPECT_EQ(filed, 1);
    for (const StoredMessage& m : stored_messages(a.dir())) {
        if (m.subject == "Once only") {
            EXPECT_EQ(m.fwdpath, "fQB1BBS");
        }
    }
}

}  // namespace
}  // namespace sola::e2e
