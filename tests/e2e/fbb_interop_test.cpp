// The batch exchange with the real FBB: this BBS and LinFBB trade bulletins
// and private mail both ways, once with this BBS calling and once with FBB
// calling, through tncsim's telnet gateways. Every message must arrive
// once with its text, addressee, sender and identifier; a bulletin both
// hold is refused both ways; and a private message FBB defers neither
// stalls the exchange nor gets lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "sim/escaped_text.h"
#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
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

struct Message {
    std::string kind;  // "B" or "P"
    std::string to, at, bid;
    std::string subject;  // Shift-JIS
    std::string text;     // Shift-JIS, each line ended by CR
};

// A Shift-JIS text of about `size` bytes in numbered lines, some prefixed.
std::string text_of(const std::string& tag, std::size_t size, const std::string& first = "") {
    std::string t = first;
    for (int line = 1; t.size() < size; ++line)
        t += sjis(tag + " の " + std::to_string(line) + " 行目: パケット通信のテスト文です。") +
             " 73\r";
    return t;
}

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
        b.text = text_of("掲示" + n, static_cast<std::size_t>(i * i * 25), first);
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
                     text_of("私信" + n, static_cast<std::size_t>(300 * i))});
    }
    return m;
}

std::vector<Message> fbb_messages() {
    std::vector<Message> m;
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        m.push_back({"B", "ALL", "WW", "FB" + n + "_" + FBB_CALL, sjis("ＦＢＢ掲示 " + n),
                     text_of("ＦＢＢ" + n, static_cast<std::size_t>(i * i * 100))});
    }
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        m.push_back({"P", "QA1XY" + n, SOLA_CALL, "FP" + n + "_" + FBB_CALL,
                     sjis("ＦＢＢ私信 " + n), text_of("ＦＢＢ私信" + n, 500)});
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

std::string send_line(const Message& m) {
    return "S" + m.kind + " " + m.to + " @ " + m.at + " $" + m.bid;
}

// The subject FBB keeps: 60 bytes, not ending in half a character.
std::string as_fbb_keeps(const std::string& subject) {
    std::size_t cut = 0;
    while (cut < subject.size()) {
        const auto c = static_cast<unsigned char>(subject[cut]);
        const std::size_t w = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        if (cut + w > 60) break;
        cut += w;
    }
    return subject.substr(0, cut);
}

// The text FBB keeps: a line that would end (/EX) or cancel (/AB) its
// text goes behind a blank.
std::string as_fbb_keeps_text(const std::string& text) {
    std::string r;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t cr = std::min(text.find('\r', at), text.size());
        std::string line = text.substr(at, cr - at);
        std::string head = line.substr(0, 3);
        for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (head == "/EX" || head == "/AB") line = " " + line;
        r += line + "\r";
        at = cr + 1;
    }
    return r;
}

// The lines of the exchange itself: identifiers, proposals, answers, and
// the TNC's and FBB's reports. The TNC ends its lines to the BBS with CR LF,
// and its command prompt may stand in front of one.
std::string protocol_lines(const std::string& transcript) {
    std::string r;
    std::size_t at = 0;
    while (at < transcript.size()) {
        const std::size_t cr = std::min(transcript.find('\r', at), transcript.size());
        std::string line = transcript.substr(at, cr - at);
        if (line.starts_with("\n")) line.erase(0, 1);
        while (line.starts_with("cmd:")) line.erase(0, 4);
        if (line.starts_with("F") || line.starts_with("[") || line.starts_with("***"))
            r += line + "\n";
        at = cr + 1;
    }
    return r;
}

class FbbInterop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = FbbPeer::unavailable(); !why.empty()) GTEST_SKIP() << why;
        sola_ = std::make_unique<BbsFixture>(BbsOptions{
            .faster = FASTER, .config = {"TIMEOUT 1", "FTIME1 2401"}, .call = SOLA_CALL});
        sola_->prepare();
        sola_->dir().write("dat/FWD.MB", "F1 0023 " + FBB_CALL + "\r\nC " + FBB_CALL +
                                             "\r\nR CONNECTED\r\n@" + FBB_CALL +
                                             "\r\n@BULL\r\n***EOF\r\n");
        partner_port_ = free_loopback_port();
        fbb_ = std::make_unique<FbbPeer>(FbbPeer::Options{.call = FBB_CALL,
                                                          .partner = SOLA_CALL,
                                                          .partner_port = partner_port_,
                                                          .faster = FASTER});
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

    // This BBS's one record of the identifier, killed or not.
    StoredMessage sola_record(const std::string& bid) {
        std::vector<StoredMessage> found;
        for (const StoredMessage& m : stored_messages(sola_->dir()))
            if (m.bid == bid) found.push_back(m);
        EXPECT_EQ(found.size(), 1u) << bid;
        return found.empty() ? StoredMessage{} : found[0];
    }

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
        std::map<std::string, std::vector<FbbMessage>> by_bid;
        for (const FbbMessage& m : at_fbb) by_bid[m.bid].push_back(m);
        for (const Message& m : sola_messages()) {
            SCOPED_TRACE(m.bid);
            EXPECT_EQ(by_bid[m.bid].size(), 1u);
            if (by_bid[m.bid].empty()) continue;
            const FbbMessage& got = by_bid[m.bid][0];
            EXPECT_EQ(got.type.substr(0, 1), m.kind);
            EXPECT_EQ(got.from, SOLA_USER);
            EXPECT_EQ(got.to, m.to);
            // FBB files its own mail without the @BBS.
            EXPECT_EQ(got.at, m.kind == "P" ? "" : m.at);
            EXPECT_EQ(got.subject, as_fbb_keeps(m.subject));
            EXPECT_TRUE(got.text.ends_with(as_fbb_keeps_text(m.text)))
                << ::testing::PrintToString(got.text);
            // Marked as gone, before the path of its earlier routing lines;
            // private mail that went is killed here.
            const StoredMessage here = sola_record(m.bid);
            EXPECT_TRUE(here.fwdpath.starts_with("f" + FBB_CALL)) << here.fwdpath;
            EXPECT_EQ(here.killed, m.kind == "P");
        }
        for (const Message& m : fbb_messages()) {
            SCOPED_TRACE(m.bid);
            const auto got = live_with_bid(sola_->dir(), m.bid);
            EXPECT_EQ(got.size(), 1u);
            if (got.empty()) continue;
            EXPECT_EQ(got[0].from, FbbPeer::USER);
            EXPECT_EQ(got[0].to, m.to);
            EXPECT_EQ(got[0].tobbs, m.at);
            EXPECT_EQ(got[0].subject, m.subject);
            EXPECT_EQ(got[0].board == 'P', m.kind == "P");
            const std::string file = cr_lines(message_file(sola_->dir(), got[0].number));
            EXPECT_TRUE(file.starts_with("R:")) << file;
            EXPECT_TRUE(file.ends_with(m.text)) << ::testing::PrintToString(file);
        }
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
