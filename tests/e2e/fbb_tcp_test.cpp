// The batch exchange with the real FBB over TCP, as with a partner on the
// internet: this BBS's port 1 is a tncnet TNC. FBB calls it with its own
// FORWARD.SYS telnet line and logs in with its V line; this BBS calls FBB's
// telnet port, and the bridge's partner script answers FBB's login prompts.
// Twenty Shift-JIS bulletins of up to 10 KB and five private messages go
// each way, and each arrives once and whole.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
#include "support/direwolf_air.h"
#include "support/direwolf_bbs.h"
#include "support/fbb_exchange.h"
#include "support/fbb_peer.h"
#include "support/sola_dir.h"
#include "support/tncnet_files.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 10;
const std::string SOLA_CALL = "QA1BBS";
const std::string FBB_CALL = "QB1FBB";
const NetLogin POSTER{"QA1ABC", "poster-pw"};
const NetLogin FBB_LOGIN{FBB_CALL, "fbb-pw"};
const std::string PROMPT = " >\r\n";
constexpr int EXCHANGE_MS = 120000;

std::vector<FbbTestMessage> messages_from(const std::string& call, const std::string& tag,
                                          const std::string& private_to,
                                          const std::string& private_at) {
    std::vector<FbbTestMessage> m;
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        m.push_back({"B", "ALL", "WW", "B" + n + "_" + call, sjis(tag + "掲示 " + n),
                     numbered_text(tag + "掲示" + n, static_cast<std::size_t>(i * i * 25))});
    }
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        m.push_back({"P", private_to + (private_to.size() < 6 ? n : ""), private_at,
                     "P" + n + "_" + call, sjis(tag + "私信 " + n),
                     numbered_text(tag + "私信" + n, static_cast<std::size_t>(400 * i))});
    }
    return m;
}

// This BBS's: private mail to FBB's user, the one there who may read it.
std::vector<FbbTestMessage> sola_messages() {
    return messages_from(SOLA_CALL, "", FbbPeer::USER, FBB_CALL);
}
std::vector<FbbTestMessage> fbb_messages() {
    return messages_from(FBB_CALL, "ＦＢＢ", "QA1XY", SOLA_CALL);
}

class FbbOverTcp : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = FbbPeer::unavailable(); !why.empty()) GTEST_SKIP() << why;
    }

    // fbb_calls: FBB's FORWARD.SYS names the bridge's listening port;
    // otherwise a port where nobody answers, so that only this BBS calls.
    void start(bool fbb_calls) {
        const int listen_port = free_loopback_port();
        listen_port_ = listen_port;
        fbb_ = std::make_unique<FbbPeer>(
            FbbPeer::Options{.call = FBB_CALL,
                             .partner = SOLA_CALL,
                             .partner_port = fbb_calls ? listen_port : free_loopback_port(),
                             .faster = FASTER,
                             .date = FBB_EXCHANGE_DATE,
                             .forward_login = FBB_CALL + "$W" + FBB_LOGIN.password + "$W"});
        const std::string partners = tncnet_partners(
            files_, FBB_CALL + " 127.0.0.1 " + std::to_string(fbb_->telnet_port()) + " telnet\n" +
                        fbb_login_script({SOLA_CALL, FbbPeer::PARTNER_PASSWORD}));
        bridge_ = std::make_unique<TncBridge>(
            "tncnet",
            std::vector<std::string>{"--users", tncnet_users(files_, {POSTER, FBB_LOGIN}),
                                     "--partners", partners, "--log-host", "--tnc",
                                     SOLA_CALL + "-1:0", "--listen", std::to_string(listen_port)},
            FASTER);
        BbsOptions o = bridged_bbs(*bridge_, SOLA_CALL, FASTER);
        o.config = {"TIMEOUT 1", "FTIME1 2401", "NOPAUSE1 Y"};
        o.date = FBB_EXCHANGE_DATE;
        sola_ = std::make_unique<BbsFixture>(o);
        sola_->prepare();
        sola_->dir().write("dat/FWD.MB", "F1 0023 " + FBB_CALL + "\r\nC " + FBB_CALL +
                                             "\r\nR CONNECTED\r\n@" + FBB_CALL +
                                             "\r\n@BULL\r\n***EOF\r\n");
        sola_->start();
        fbb_->start();
    }

    // A telnet user here posts this BBS's messages, then FBB's user there
    // posts FBB's.
    void post_everything() {
        {
            TcpLink user(listen_port_);
            ASSERT_TRUE(net_login(user, POSTER));
            ASSERT_TRUE(user.wait_for(PROMPT, 20000)) << user.received();
            for (const FbbTestMessage& m : sola_messages())
                ASSERT_TRUE(post_by_telnet(user, send_line(m), m.subject, m.text))
                    << user.received();
            user.send("B\r\n");
            EXPECT_TRUE(user.wait_closed(20000));
            EXPECT_TRUE(sola_->logged_out(1, 20000));
        }
        auto user = fbb_->login();
        for (const FbbTestMessage& m : fbb_messages())
            fbb_->post(*user, send_line(m), m.subject, m.text);
        user->send("B\r");
    }

    std::vector<FbbMessage> at_fbb() {
        auto user = fbb_->login();
        std::vector<FbbMessage> all = fbb_->messages(*user);
        user->send("B\r");
        return all;
    }

    // Both ways have gone when FBB holds this BBS's messages and this BBS
    // FBB's (FBB may take more than one call for them).
    bool everything_crossed(int timeout_ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            std::size_t here = 0;
            for (const FbbTestMessage& m : fbb_messages())
                here += live_with_bid(sola_->dir(), m.bid).empty() ? 0 : 1;
            const std::size_t there = here == fbb_messages().size() ? at_fbb().size() : 0;
            if (there >= sola_messages().size()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }

    void check_everything_crossed() {
        expect_at_fbb_once(at_fbb(), sola_->dir(), sola_messages(), POSTER.call, FBB_CALL);
        expect_here_once(sola_->dir(), fbb_messages());
    }

    // On a failure, the exchange's lines as the bridge passed them.
    void TearDown() override {
        if (!bridge_ || !HasFailure()) return;
        std::cerr << "the bridge's log:\n"
                  << protocol_lines(bridge_->log()) << "FBB's log:\n"
                  << fbb_->log().substr(fbb_->log().size() > 3000 ? fbb_->log().size() - 3000 : 0);
    }

    TempDir files_;
    int listen_port_ = 0;
    std::unique_ptr<FbbPeer> fbb_;
    std::unique_ptr<TncBridge> bridge_;
    std::unique_ptr<BbsFixture> sola_;
};

TEST_F(FbbOverTcp, ThisBbsCallsFbbsTelnetPortThroughTheBridgesScript) {
    start(false);
    post_everything();
    run_forwarding(*sola_);
    EXPECT_TRUE(bridge_->wait_log("connected to " + FBB_CALL, 1000)) << bridge_->log();
    check_everything_crossed();
}

TEST_F(FbbOverTcp, FbbCallsTheBridgeWithItsTelnetLineAndVLogin) {
    start(true);
    post_everything();
    ASSERT_TRUE(everything_crossed(EXCHANGE_MS));
    EXPECT_TRUE(bridge_->wait_log("login " + FBB_CALL + " from 127.0.0.1", 1000)) << bridge_->log();
    check_everything_crossed();
}

}  // namespace
}  // namespace sola::e2e
