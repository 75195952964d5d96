// The batch exchange between real BBSs on one simulated air: each calls
// the others by the connect script of its FWD.MB, and the tests check the
// lines that crossed the air and what each BBS stored and marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbs_network.h"
#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

// A partner section: port 1, all day, bulletins; with a connect script
// when this BBS calls the partner.
std::string section(const std::string& call, bool calls = false) {
    const std::string script = calls ? "C " + call + "-1\r\nR CONNECTED\r\n" : "";
    return "F1 0023 " + call + "\r\n" + script + "@BULL\r\n***EOF\r\n";
}

// The proposal line a stored bulletin is offered with.
std::string proposal(const BbsFixture& bbs, const std::string& number) {
    for (const StoredMessage& m : stored_messages(bbs.dir()))
        if (m.number == number)
            return "FB B " + m.from + " " + m.tobbs + " " + m.to + " " + m.bid + " " +
                   m.size.substr(m.size.find_first_not_of(' ')) + "\r";
    ADD_FAILURE() << "no message " << number;
    return {};
}

std::string bulletin(BbsFixture& bbs, const std::string& bid, const std::string& subject,
                     const std::string& to_bbs = "JPN") {
    return post_message(bbs, "QA2ABC", "SB ALL @ " + to_bbs + " $" + bid, subject,
                        "Text of " + subject);
}

class BatchNet : public BbsNetwork {};

TEST_F(BatchNet, TwoBbsTradeTheirBulletinsInBlocks) {
    BbsFixture& a = bbs("QA1BBS", section("QB1BBS", true));
    BbsFixture& b = bbs("QB1BBS", section("QA1BBS"));
    a.start();
    b.start();
    std::vector<std::string> numbers;
    for (int i = 1; i <= 7; ++i)
        numbers.push_back(
            bulletin(a, "A" + std::to_string(i) + "_QA1BBS", "News " + std::to_string(i)));
    const std::string own = bulletin(b, "B1_QB1BBS", "From B");
    const std::size_t a_before = a.tnc_received(1).size();
    const std::size_t b_before = b.tnc_received(1).size();

    run_forwarding(a);

    // What A sent: five proposals, their texts with A's routing line, the
    // answer to B's block, the last two, and the quit after B's "FF", then
    // a second later the hang-up's escape.
    const std::string a_sent = a.tnc_received(1).substr(a_before);
    std::vector<std::string> a_turns = {"[SOLA-1.98h-FH$]\r"};
    for (int i = 0; i < 5; ++i) a_turns.push_back(proposal(a, numbers[i]));
    a_turns.push_back("F>\r");
    for (int i = 1; i <= 5; ++i) a_turns.push_back("News " + std::to_string(i) + "\rR:");
    a_turns.push_back("FS +\r");
    for (int i = 5; i < 7; ++i) a_turns.push_back(proposal(a, numbers[i]));
    a_turns.push_back("F>\r");
    for (int i = 6; i <= 7; ++i) a_turns.push_back("News " + std::to_string(i) + "\rR:");
    a_turns.push_back("FQ\r\x03");
    EXPECT_TRUE(in_order(a_sent, a_turns));
    // B's answers, its own block, "FF", and its logout on A's "FQ".
    const std::string b_sent = b.tnc_received(1).substr(b_before);
    EXPECT_TRUE(in_order(
        b_sent, {"FS +++++\r", proposal(b, own), "F>\r", "From B\rR:", "FS ++\r", "FF\r", "D\r"}));
    // B offered its own bulletin only, none of those that came from A.
    EXPECT_EQ(b_sent.find("FB "), b_sent.rfind("FB "));

    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        const std::string bid = "A" + std::to_string(i) + "_QA1BBS";
        const auto got = live_with_bid(b.dir(), bid);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].subject, "News " + std::to_string(i));
        EXPECT_EQ(got[0].fwdpath, "QA1BBS");
        const std::string file = message_file(b.dir(), got[0].number);
        EXPECT_TRUE(file.starts_with("R:")) << file;
        EXPECT_NE(file.find(" @:QA1BBS."), std::string::npos) << file;
        EXPECT_EQ(live_with_bid(a.dir(), bid).at(0).fwdpath, "fQB1BBS");
    }
    const auto back = live_with_bid(a.dir(), "B1_QB1BBS");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fwdpath, "QB1BBS");
    EXPECT_EQ(live_with_bid(b.dir(), "B1_QB1BBS").at(0).fwdpath, "fQA1BBS");
}

// Between two sola BBSs, calling and called alike, a message goes as it is:
// the whole 80-byte subject, and text lines beginning "/exit" or "/ab",
// which only FBB needs to see behind a blank.
TEST_F(BatchNet, AnotherSolaGetsTheMessageAsItIs) {
    BbsFixture& a = bbs("QA1BBS", section("QB1BBS", true));
    BbsFixture& b = bbs("QB1BBS", section("QA1BBS"));
    a.start();
    b.start();
    const std::string subject =
        "Eighty bytes, kept whole between two sola BBSs " + std::string(33, '.');
    ASSERT_EQ(subject.size(), 80u);
    const std::string text = "Commands:\r/exit ends a session\r/ab aborts";
    post_message(a, "QA2ABC", "SB ALL @ JPN $W1_QA1BBS", subject, text);
    post_message(b, "QB2ABC", "SB ALL @ JPN $W1_QB1BBS", subject, text);

    run_forwarding(a);

    for (BbsFixture* to : {&b, &a}) {
        const std::string bid = to == &b ? "W1_QA1BBS" : "W1_QB1BBS";
        SCOPED_TRACE(bid);
        const auto got = live_with_bid(to->dir(), bid);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].subject, subject);
        const std::string file = message_file(to->dir(), got[0].number);
        EXPECT_NE(file.find("\r\nCommands:\r\n/exit ends a session\r\n/ab aborts\r\n"),
                  std::string::npos)
            << file;
    }
}

TEST_F(BatchNet, RefusedBulletinsAreMarkedAsSuch) {
    BbsFixture& a = bbs("QA1BBS", section("QB1BBS", true));
    BbsFixture& b = bbs("QB1BBS", section("QA1BBS"));
    b.dir().write("dat/sola.rej", "B REJBBS\r\n");
    b.dir().write("dat/FWD.BID", today_stamp() + " K1_QA1BBS\r\n");
    a.start();
    b.start();
    bulletin(a, "R1_QA1BBS", "To a refused BBS", "REJBBS");
    bulletin(a, "K1_QA1BBS", "Known at B");
    bulletin(a, "G1_QA1BBS", "Welcome at B");
    const std::size_t b_before = b.tnc_received(1).size();

    run_forwarding(a);

    EXPECT_TRUE(in_order(b.tnc_received(1).substr(b_before), {"FS --+\r"}));
    const struct {
        const char* bid;
        const char* path;
        std::size_t at_b;
    } expect[] = {
        {"R1_QA1BBS", "cQB1BBS", 0},
        {"K1_QA1BBS", "cQB1BBS", 0},
        {"G1_QA1BBS", "fQB1BBS", 1},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(e.bid);
        EXPECT_EQ(live_with_bid(a.dir(), e.bid).at(0).fwdpath, e.path);
        EXPECT_EQ(live_with_bid(b.dir(), e.bid).size(), e.at_b);
    }
}

TEST_F(BatchNet, AFloodBulletinCrossesAChainOnce) {
    BbsFixture& a = bbs("QA1BBS", section("QB1BBS", true));
    BbsFixture& b = bbs("QB1BBS", section("QA1BBS") + section("QC1BBS", true));
    BbsFixture& c = bbs("QC1BBS", section("QB1BBS"));
    a.start();
    b.start();
    c.start();
    bulletin(a, "W1_QA1BBS", "To the world", "WW");

    run_forwarding(a);
    const std::size_t c_before = c.tnc_received(1).size();
    run_forwarding(b);

    const auto at_c = live_with_bid(c.dir(), "W1_QA1BBS");
    ASSERT_EQ(at_c.size(), 1u);
    EXPECT_EQ(at_c[0].fwdpath, "QB1BBSQA1BBS");
    const std::string file = message_file(c.dir(), at_c[0].number);
    EXPECT_TRUE(
        in_order(file, {"R:", " @:QB1BBS.\r\n", "R:", " @:QA1BBS.\r\n", "Text of To the world"}))
        << file;
    // C had nothing for B (the bulletin has been there), and B did not
    // call A back: A holds its own bulletin only.
    EXPECT_EQ(c.tnc_received(1).substr(c_before).find("FB "), std::string::npos);
    EXPECT_EQ(live_with_bid(b.dir(), "W1_QA1BBS").at(0).fwdpath, "fQC1BBSQA1BBS");
    EXPECT_EQ(live_with_bid(a.dir(), "W1_QA1BBS").size(), 1u);
}

TEST_F(BatchNet, ALinkLostInMidBlockLeavesEverythingToOfferAgain) {
    BbsFixture& a = bbs("QA1BBS", section("QB1BBS", true));
    BbsFixture& b = bbs("QB1BBS", section("QA1BBS"));
    a.start();
    b.start();
    std::vector<std::string> numbers;
    for (int i = 1; i <= 5; ++i)
        numbers.push_back(
            bulletin(a, "D" + std::to_string(i) + "_QA1BBS", "Lost " + std::to_string(i)));

    // The link fails while the texts go over: past the greeting, the
    // identifiers, the proposals and the first text or two.
    EXPECT_EQ(sim_->control("FAULT QB1BBS-1 DROPAFTER 500"), "OK");
    run_forwarding(a);
    EXPECT_TRUE(b.logged_out(1, 20000));
    for (const StoredMessage& m : stored_messages(a.dir())) {
        if (m.bid.starts_with("D")) {
            EXPECT_EQ(m.fwdpath, "") << m.bid << " marked";
        }
    }
    std::size_t filed = 0;
    for (int i = 1; i <= 5; ++i)
        filed += live_with_bid(b.dir(), "D" + std::to_string(i) + "_QA1BBS").size();
    // The first text got through whole before the link failed.
    EXPECT_GT(filed, 0u);
    EXPECT_LT(filed, 5u) << "the link did not fail in mid-block";

    // The next run: the sysop may start one run per program run, so A is
    // started again.
    EXPECT_EQ(sim_->control("FAULT QB1BBS-1 NONE"), "OK");
    a.stop();
    a.start();
    const std::size_t a_before = a.tnc_received(1).size();
    run_forwarding(a);
    std::vector<std::string> offered;
    for (const std::string& n : numbers) offered.push_back(proposal(a, n));
    EXPECT_TRUE(in_order(a.tnc_received(1).substr(a_before), offered));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const std::string bid = "D" + std::to_string(i) + "_QA1BBS";
        EXPECT_EQ(live_with_bid(b.dir(), bid).size(), 1u);
        EXPECT_EQ(live_with_bid(a.dir(), bid).at(0).fwdpath.substr(1), "QB1BBS");
    }
}

}  // namespace
}  // namespace sola::e2e
