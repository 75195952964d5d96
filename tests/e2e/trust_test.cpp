// What a station may do by what it has shown, not by what it says: the
// private mail of a partner goes only to the station its connect line
// names, this BBS's own identifiers are its own, and a sysop on the air has
// the sysop's rights only after the challenge.
#include <gtest/gtest.h>

#include <string>

#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
#include "support/sola_dir.h"
#include "support/sysop_key.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string PROMPT = " >\r\n";

std::unique_ptr<Caller> login(BbsFixture& bbs, std::string_view call) {
    auto c = bbs.call(call);
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->link().take();
    return c;
}

// What came back for a line, up to and with the next prompt.
std::string say(Caller& c, std::string_view line, std::string_view until = PROMPT) {
    c.link().take();
    c.send_line(line);
    EXPECT_TRUE(c.wait_for(until)) << line << ": " << c.link().received();
    return c.link().take();
}

void bye(BbsFixture& bbs, std::unique_ptr<Caller>& c) {
    c->send_line("B");
    EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
    EXPECT_TRUE(bbs.logged_out(1, 20000));
    c.reset();
}

const StoredMessage* find(const std::vector<StoredMessage>& all, const std::string& subject) {
    for (const StoredMessage& m : all)
        if (m.subject == subject) return &m;
    ADD_FAILURE() << "no message " << subject;
    return nullptr;
}

// A partner that only calls in, dialled (if ever) as QB2XYZ-7 on port 1,
// asks with "F>" for what waits. A station with its callsign but another
// SSID gets the bulletin only; the station of the connect line gets the
// private mail too.
TEST(Trust, PrivateMailGoesOnlyToThePartnersOwnLine) {
    BbsFixture bbs({.faster = FASTER, .config = {"TIMEOUT 1"}});
    bbs.prepare();
    bbs.dir().write("dat/FWD.MB",
                    "F1 2525 QB2XYZ\r\nC QB2XYZ-7\r\nR CONNECTED\r\n@MAIL\r\n@BULL\r\n***EOF\r\n");
    bbs.start();
    post_message(bbs, "QA2ABC", "SP QB3USR @ QB2XYZ", "Private for QB3USR", "Words");
    post_message(bbs, "QA2ABC", "SB ALL @ JPN", "News for all", "News");

    for (const char* call : {"QB2XYZ-8", "QB2XYZ-7"}) {
        SCOPED_TRACE(call);
        auto c = login(bbs, call);
        EXPECT_EQ(say(*c, "[XYZ-2.0-H$]", ">\r\n"), ">\r\n");
        std::string got = say(*c, "F>", "\r\n");
        if (std::string(call) == "QB2XYZ-7") {
            EXPECT_EQ(got, "SP QB3USR @ QB2XYZ < QA2ABC\r\n");
            c->send_line("OK");
            ASSERT_TRUE(c->wait_for("\x1a\r\n")) << c->link().received();
            EXPECT_NE(c->link().take().find("Words"), std::string::npos);
            c->send_line(">");
        } else {
            EXPECT_TRUE(got.starts_with("SB ALL @ JPN < QA2ABC $")) << got;
            c->send_line("OK");
            ASSERT_TRUE(c->wait_for("\x1a\r\n")) << c->link().received();
            c->send_line(">");
        }
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000)) << c->link().received();
        EXPECT_EQ(c->link().received().find("SP "), std::string::npos) << c->link().received();
        EXPECT_TRUE(bbs.logged_out(1, 20000));
        const auto all = stored_messages(bbs.dir());
        const StoredMessage* mail = find(all, "Private for QB3USR");
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->killed, std::string(call) == "QB2XYZ-7") << "killed once forwarded";
        EXPECT_EQ(mail->fwdpath, std::string(call) == "QB2XYZ-7" ? "fQB2XYZ" : "");
    }
}

// A user may not take an identifier of the form this BBS hands out; a
// default identifier that FWD.BID holds already (a base renumbered or
// restored) gives way to another.
TEST(Trust, ThisBbssIdentifiersAreItsOwn) {
    BbsFixture bbs({.faster = FASTER});
    bbs.prepare();
    // The next number, 3, has been handed out before the base was restored.
    bbs.dir().write("dat/FWD.BID", bbs.dir().read("dat/FWD.BID") + today_stamp() + " 3_QA9BBS\r\n");
    bbs.start();
    auto c = login(bbs, "QA1ABC");
    for (const char* line : {"SB ALL $5_QA9BBS", "SB ALL $12345_qa9bbs"}) {
        const std::string r = say(*c, line);
        EXPECT_TRUE(r.starts_with("NO - BID of this BBS's own form (number_QA9BBS)\r\n")) << r;
    }
    say(*c, "SB ALL", "Subject:\r\n");
    say(*c, "Restored base", "\r\n");
    say(*c, "/EX");
    EXPECT_EQ(say(*c, "SB ALL $5A_QA9BBS", "Subject:\r\n"), "Subject:\r\n");
    say(*c, "Not our form", "\r\n");
    say(*c, "/EX");
    bye(bbs, c);
    const auto all = stored_messages(bbs.dir());
    const StoredMessage* ours = find(all, "Restored base");
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(ours->number, "3") << "the refused postings gave their numbers back";
    EXPECT_EQ(ours->bid, "3A_QA9BBS");
    const StoredMessage* theirs = find(all, "Not our form");
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->bid, "5A_QA9BBS");
}

// Read and kill, as the sysop's rights would allow them, on private mail
// and a bulletin of someone else's.
struct Rights {
    bool read, kill;
};
Rights rights(Caller& c) {
    const std::string r = say(c, "R 3");
    const std::string k = say(c, "K 4");
    return {r.find("Not for you") != std::string::npos,
            k.find("*** #4 " + sjis("を削除しました")) == 0};
}

TEST(Trust, SysopRightsOnTheAirNeedTheChallenge) {
    BbsFixture bbs({.faster = FASTER});
    bbs.start();
    post_message(bbs, "QA1ABC", "SP QA3DEF", "Not for you", "Private words");
    post_message(bbs, "QA1ABC", "SB ALL", "A bulletin", "Public words");
    const std::string secret = "Sesame-of-QA9SYS";

    // A part of the sysop's callsign is not the sysop; nor is the sysop's
    // callsign alone on the air.
    for (const char* call : {"A9SYS", "QA9SYS"}) {
        auto c = login(bbs, call);
        const Rights r = rights(*c);
        EXPECT_FALSE(r.read) << call;
        EXPECT_FALSE(r.kill) << call;
        bye(bbs, c);
    }
    auto c = login(bbs, "QA1XYZ");
    EXPECT_TRUE(say(*c, "SYSOP").starts_with("*** What?\r\n"));
    bye(bbs, c);

    // No secret, a secret others may read, a wrong answer: one try a call.
    const struct {
        const char* name;
        unsigned mode;  // 0: no file
        const char* answer;
        const char* console;
    } refused[] = {
        {"no file", 0, "*** No sysop secret for you here\r\n", "dat/SYSOP.KEY"},
        {"readable by others", 0644, "*** No sysop secret for you here\r\n",
         "SYSOP.KEY has mode 0644: others may read it"},
        {"a wrong answer", 0600, "*** Wrong answer\r\n", "QA9SYS on port 1 failed the challenge"},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.name);
        if (k.mode != 0) write_sysop_keys(bbs.dir(), "QA9SYS " + secret + "\r\n", k.mode);
        c = login(bbs, "QA9SYS");
        const std::string got = std::string(
            k.mode == 0600 ? answer_challenge(*c, "0123456789012345") : say(*c, "SYSOP"));
        EXPECT_TRUE(got.starts_with(k.answer)) << got;
        EXPECT_TRUE(say(*c, "SYSOP").starts_with("*** One try per call\r\n"));
        EXPECT_TRUE(bbs.server().wait_for_out(k.console, 5000)) << bbs.server().out();
        const Rights r = rights(*c);
        EXPECT_FALSE(r.read || r.kill);
        bye(bbs, c);
    }

    // The right answer: the sysop reads others' private mail and kills
    // others' messages, for this call.
    c = login(bbs, "QA9SYS");
    std::string sent;
    EXPECT_TRUE(answer_challenge(*c, secret, &sent).starts_with("*** Sysop's rights given\r\n"));
    EXPECT_TRUE(say(*c, "SYSOP").starts_with("*** You have the sysop's rights\r\n"));
    const Rights r = rights(*c);
    EXPECT_TRUE(r.read);
    EXPECT_TRUE(r.kill);
    bye(bbs, c);
    EXPECT_TRUE(bbs.server().wait_for_out("QA9SYS on port 1 answered the challenge", 5000));
    // Neither the secret nor the answer reaches the console or its log.
    EXPECT_EQ(bbs.server().out().find(secret), std::string::npos);
    EXPECT_EQ(bbs.server().out().find(sent), std::string::npos) << sent;
    c = login(bbs, "QA9SYS");  // the next call starts without them
    EXPECT_FALSE(rights(*c).read);
    bye(bbs, c);
}

TEST(Trust, SysopAirOffKeepsTheRightsToTheConsole) {
    BbsFixture bbs({.faster = FASTER, .config = {"SYSOPAIR OFF"}});
    bbs.prepare();
    write_sysop_keys(bbs.dir(), "QA9SYS Sesame-of-QA9SYS\r\n");
    bbs.start();
    auto c = login(bbs, "QA9SYS");
    EXPECT_TRUE(
        say(*c, "SYSOP").starts_with("*** The sysop's rights are kept to the console here\r\n"));
    bye(bbs, c);
}

}  // namespace
}  // namespace sola::e2e
