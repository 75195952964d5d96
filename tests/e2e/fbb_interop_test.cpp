// The batch exchange with the real FBB: this BBS and LinFBB trade bulletins
// and private mail both ways, once with this BBS calling and once with FBB
// calling, through tncsim's telnet gateways. Every message must arrive
// once with its text, addressee, sender and identifier; a bulletin both
// hold is refused both ways; and a private message FBB defers neither
// stalls the exchange nor gets lost.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "sim/escaped_text.h"
#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
#include "support/fbb_exchange.h"
#include "support/fbb_peer.h"
#include "support/sola_dir.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string SOLA_CALL = "QA1BBS";
const std::string FBB_CALL = "QB1FBB";
const std::string SOLA_USER = "QA1ABC";
const std::string PROMPT = " >\r\n";
constexpr int EXCHANGE_MS = 120000;

using Message = FbbTestMessage;

std::vector<Message> sola_messages() {
    std::vector<Message> m;
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        Message b{"B", "ALL", "WW", "SB" + n + "_" + SOLA_CALL, sjis("掲示 " + n + " 号"), ""};
        std::string first;
        // Some bulletins came from further away: their earlier routing lines.
        if (i % 5 == 2)
            first = "R:261219/2300Z @:QC1BBS.#TOKYO.JPN.AS #77 [Tokyo] $:SB" + n + "_" + SOLA_CALL +
                    "\rR:261219/2200Z @:QD1BBS.#OSAKA.JPN.AS\r\r";
        b.text = numbered_text("掲示" + n, static_cast<std::size_t>(i * i * 25), first);
        m.push_back(b);
    }
    // 80 bytes: one ASCII letter, then two-byte characters across byte 60.
    std::string long_subject = "A";
    while (long_subject.size() < 80) long_subject += sjis("長");
    m[4].subject = long_subject.substr(0, 80);
    // A line FBB would take for the end of the text.
    m[6].text = sjis("次の行は本文の終わりではありません。") + "\r/example of a command line\r" +
                sjis("ここも本文です。") + "\r";
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        // To FBB's user, the only one there who may read them.
        m.push_back({"P", FbbPeer::USER, FBB_CALL, "SP" + n + "_" + SOLA_CALL, sjis("私信 " + n),
                     numbered_text("私信" + n, static_cast<std::size_t>(300 * i))});
    }
    return m;
}

std::vector<Message> fbb_messages() {
    std::vector<Message> m;
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        m.push_back({"B", "ALL", "WW", "FB" + n + "_" + FBB_CALL, sjis("ＦＢＢ掲示 " + n),
                     numbered_text("ＦＢＢ" + n, static_cast<std::size_t>(i * i * 100))});
    }
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        m.push_back({"P", "QA1XY" + n, SOLA_CALL, "FP" + n + "_" + FBB_CALL,
                     sjis("ＦＢＢ私信 " + n), numbered_text("ＦＢＢ私信" + n, 500)});
    }
    return m;
}

// A bulletin both BBSs hold already, each from its own user.
Message both_hold() {
    return {
        "B", "ALL", "WW", "BOTH1_QC1BBS", sjis("両方にある掲示"), sjis("同じ掲示です。") + "\r"};
}

// FBB takes nothing with an element of a hierarchical address over six
// characters: it answers "=" to this one every time.
Message deferred() {
    return {"P",
            "QB1XYZ",
            FBB_CALL + ".#TOKYO23.JPN.AS",
            "SPD_" + SOLA_CALL,
            sjis("保留される私信"),
            sjis("届かない私信です。") + "\r"};
}

class FbbInterop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = FbbPeer::unavailable(); !why.empty()) GTEST_SKIP() << why;
        sola_ = std::make_unique<BbsFixture>(BbsOptions{.faster = FASTER,
                                                        .date = FBB_EXCHANGE_DATE,
                                                        .config = {"TIMEOUT 1", "FTIME1 2401"},
                                                        .call = SOLA_CALL});
        sola_->prepare();
        sola_->dir().write("dat/FWD.MB", "F1 0023 " + FBB_CALL + "\r\nC " + FBB_CALL +
                                             "\r\nR CONNECTED\r\n@" + FBB_CALL +
                                             "\r\n@BULL\r\n***EOF\r\n");
        partner_port_ = free_loopback_port();
        fbb_ = std::make_unique<FbbPeer>(FbbPeer::Options{.call = FBB_CALL,
                                                          .partner = SOLA_CALL,
                                                          .partner_port = partner_port_,
                                                          .faster = FASTER,
                                                          .date = FBB_EXCHANGE_DATE});
        EXPECT_EQ(sola_->control("TELNET " + FBB_CALL + " " + std::to_string(fbb_->telnet_port()) +
                                 " " + SOLA_CALL + " " + FbbPeer::PARTNER_PASSWORD),
                  "OK");
        sola_->start();
        fbb_->start();
    }

    // What each side's users post before the exchange.
    void post_everything() {
        std::vector<Message> at_sola = sola_messages();
        at_sola.push_back(both_hold());
        at_sola.push_back(deferred());
        post_at_sola(at_sola);
        auto user = fbb_->login();
        for (const Message& m : fbb_messages()) fbb_->post(*user, send_line(m), m.subject, m.text);
        const Message b = both_hold();
        fbb_->post(*user, send_line(b), b.subject, b.text);
        user->send("B\r");
    }

    void post_at_sola(const std::vector<Message>& messages) {
        auto c = sola_->call(SOLA_USER);
        ASSERT_TRUE(c->wait_for(PROMPT)) << c->link().received();
        for (const Message& m : messages) {
            c->link().take();
            c->send_line(send_line(m));
            ASSERT_TRUE(c->wait_for("Subject:\r\n")) << c->link().received();
            c->send_line(m.subject);
            ASSERT_TRUE(c->wait_for("Pse Message #")) << c->link().received();
            for (std::size_t at = 0; at < m.text.size();) {
                const std::size_t cr = m.text.find('\r', at);
                c->send_line(m.text.substr(at, cr - at));
                at = cr + 1;
            }
            c->send_line("/EX");
            ASSERT_TRUE(c->wait_for(PROMPT, 20000)) << c->link().received();
        }
        c->send_line("B");
        EXPECT_TRUE(c->wait_for("*** DISCONNECTED", 20000));
        EXPECT_TRUE(sola_->logged_out(1, 20000));
    }

    // FBB's calls come in through the gateway from now on; waits for the
    // end of the next one.
    void let_fbb_call() {
        if (!gateway_open_) {
            EXPECT_EQ(sola_->control("GATEWAY " + FBB_CALL + " " + sola_->tnc_call(1) + " " +
                                     std::to_string(partner_port_)),
                      "OK " + std::to_string(partner_port_));
            gateway_open_ = true;
        }
        EXPECT_TRUE(sola_->logged_out(1, EXCHANGE_MS)) << fbb_->log();
    }

    StoredMessage sola_record(const std::string& bid) { return only_record(sola_->dir(), bid); }

    std::string sola_sent() { return sola_->tnc_received(1); }
    std::string sola_got() {
        const std::string a = sola_->control("TOBBS " + sola_->tnc_call(1));
        return a.size() > 3 ? sim::unescape_bytes(a.substr(3)).value_or("") : "";
    }

    // Everything arrived once and whole; the bulletin both held went
    // neither way; the deferred message is still waiting here.
    void check_everything_crossed() {
        auto user = fbb_->login();
        const std::vector<FbbMessage> at_fbb = fbb_->messages(*user);
        user->send("B\r");
        expect_at_fbb_once(at_fbb, sola_->dir(), sola_messages(), SOLA_USER, FBB_CALL);
        expect_here_once(sola_->dir(), fbb_messages());
        std::map<std::string, std::vector<FbbMessage>> by_bid;
        for (const FbbMessage& m : at_fbb) by_bid[m.bid].push_back(m);
        const Message both = both_hold();
        EXPECT_EQ(by_bid[both.bid].size(), 1u);
        EXPECT_EQ(live_with_bid(sola_->dir(), both.bid).size(), 1u);
        EXPECT_EQ(sola_record(both.bid).fwdpath, "c" + FBB_CALL);
        // FBB offered it too, and heard "-".
        EXPECT_NE(sola_got().find(" " + both.bid + " "), std::string::npos);
        const Message d = deferred();
        EXPECT_EQ(by_bid.count(d.bid), 0u);
        EXPECT_EQ(sola_record(d.bid).fwdpath, "");
    }

    // The lines of one proposal of this BBS's deferred message so far.
    std::size_t deferred_offers() { return occurrences(sola_sent(), " " + deferred().bid + " "); }

    // On a failure, the exchange's own lines of both sides, to see where it
    // went wrong.
    void TearDown() override {
        if (!sola_ || !HasFailure()) return;
        std::cerr << "this BBS sent:\n"
                  << protocol_lines(sola_sent()) << "FBB sent:\n"
                  << protocol_lines(sola_got()) << "FBB's log:\n"
                  << fbb_->log().substr(fbb_->log().size() > 3000 ? fbb_->log().size() - 3000 : 0);
    }

    std::unique_ptr<BbsFixture> sola_;
    std::unique_ptr<FbbPeer> fbb_;
    int partner_port_ = 0;
    bool gateway_open_ = false;
};

TEST_F(FbbInterop, ThisBbsCallsFbbAndBothSidesSendTheirMessages) {
    post_everything();
    run_forwarding(*sola_);
    check_everything_crossed();
    EXPECT_EQ(deferred_offers(), 1u);

    // The next run offers the deferred message again, and only it.
    run_forwarding(*sola_);
    EXPECT_EQ(deferred_offers(), 2u);
    EXPECT_EQ(sola_record(deferred().bid).fwdpath, "");
}

TEST_F(FbbInterop, FbbCallsThisBbsAndBothSidesSendTheirMessages) {
    post_everything();
    let_fbb_call();
    check_everything_crossed();
    EXPECT_EQ(deferred_offers(), 1u);

    // FBB's next call, for one more message, hears the deferred one again.
    auto user = fbb_->login();
    fbb_->post(*user, "SP QA1XYZ @ " + SOLA_CALL + " $FP9_" + FBB_CALL, "One more", "More.\r");
    user->send("B\r");
    let_fbb_call();
    EXPECT_EQ(deferred_offers(), 2u);
    EXPECT_EQ(live_with_bid(sola_->dir(), "FP9_" + FBB_CALL).size(), 1u);
}

}  // namespace
}  // namespace sola::e2e
