// The batch exchange between real BBSs on one simulated air: each calls
// the others by the connect script of its FWD.MB, and the test checks the
// lines that crossed the air and what each BBS stored and marked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string PROMPT = " >\r\n";
const std::string BEACON_END = " SOLA> Mail For:\x16\r";

// A partner section: port 1, all day, bulletins; with a connect script
// when this BBS calls the partner.
std::string section(const std::string& call, bool calls = false) {
    const std::string script = calls ? "C " + call + "-1\r\nR CONNECTED\r\n" : "";
    return "F1 0023 " + call + "\r\n" + script + "@BULL\r\n***EOF\r\n";
}

class BatchNet : public ::testing::Test {
  protected:
    void SetUp() override {
        sim_ = std::make_unique<TncSim>(TncSim::Options{
            .tncs = network_tncs({"QA1BBS", "QB1BBS", "QC1BBS"}), .faster = FASTER});
    }
    BbsFixture& bbs(const std::string& call, const std::string& fwdmb) {
        auto& b = bbs_.emplace_back(std::make_unique<BbsFixture>(BbsOptions{
            .faster = FASTER, .config = {"TIMEOUT 1"}, .call = call, .shared_sim = sim_.get()}));
        b->prepare();
        b->dir().write("dat/FWD.MB", fwdmb);
        return *b;
    }

    std::unique_ptr<TncSim> sim_;
    std::vector<std::unique_ptr<BbsFixture>> bbs_;
};

// A bulletin posted by a user of bbs; its number.
std::string post(BbsFixture& bbs, const std::string& sline, const std::string& subject) {
    auto c = bbs.call("QA2ABC");
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line(sline);
    EXPECT_TRUE(c->wait_for("Subject:\r\n")) << c->link().received();
    c->send_line(subject);
    EXPECT_TRUE(c->wait_for("Pse Message #")) << c->link().received();
    c->send_line("Text of " + subject);
    c->send_line("/EX");
    EXPECT_TRUE(c->wait_for(PROMPT)) << c->link().received();
    c->send_line("B");
    EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
    EXPECT_TRUE(bbs.tnc_wait(1, BEACON_END, 20000));
    const std::string r = c->link().received();
    const std::size_t at = r.find("Pse Message #") + 13;
    return r.substr(at, r.find('\r', at) - at);
}

// The sysop starts a forwarding run on port 1; it has ended when the port
// says so on the console.
void forward(BbsFixture& bbs) {
    bbs.server().write_stdin(
        "\x06"
        "1\r");
    EXPECT_TRUE(bbs.server().wait_for_out("Forwarding End. [1]", 120000)) << bbs.server().out();
}

// The pieces occur in text in this order.
::testing::AssertionResult in_order(const std::string& text,
                                    const std::vector<std::string>& pieces) {
    std::size_t at = 0;
    for (const std::string& p : pieces) {
        const std::size_t found = text.find(p, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << "missing, in order: " << ::testing::PrintToString(p) << "\nafter "
                   << ::testing::PrintToString(text.substr(0, at));
        at = found + p.size();
    }
    return ::testing::AssertionSuccess();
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

TEST_F(BatchNet, TwoBbsTradeTheirBulletinsInBlocks) {
    BbsFixture& a = bbs("QA1BBS", section("QB1BBS", true));
    BbsFixture& b = bbs("QB1BBS", section("QA1BBS"));
    a.start();
    b.start();
    std::vector<std::string> numbers;
    for (int i = 1; i <= 7; ++i)
        numbers.push_back(post(a, "SB ALL @ JPN $A" + std::to_string(i) + "_QA1BBS",
                               "News " + std::to_string(i)));
    const std::string own = post(b, "SB ALL @ JPN $B1_QB1BBS", "From B");
    const std::size_t a_before = a.tnc_received(1).size();
    const std::size_t b_before = b.tnc_received(1).size();

    forward(a);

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
    const std::string b_sent = b.tnc_received(1).substr(b_before);
    EXPECT_TRUE(in_order(
        b_sent, {"FS +++++\r", proposal(b, own), "F>\r", "From B\rR:", "FS ++\r", "FF\r"}));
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

}  // namespace
}  // namespace sola::e2e
