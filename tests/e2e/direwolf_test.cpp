// The BBS and the TNC-2 bridge on a real software modem: two Direwolf
// instances linked by the audio relay, the BBS behind the bridge on the
// first, and a caller that is an application on the second, all on a clock
// twenty times as fast. Skipped where Direwolf is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "sim/escaped_text.h"
#include "support/bbs_fixture.h"
#include "support/bbs_network.h"
#include "support/direwolf_air.h"
#include "support/direwolf_bbs.h"
#include "support/sola_dir.h"
#include "support/tncsim_client.h"

namespace sola::e2e {
namespace {

constexpr int FASTER = 20;
constexpr int WAIT_MS = 30000;

class OverDirewolf : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!direwolf_installed())
            GTEST_SKIP() << "direwolf is not installed; scripts/install-deps installs it";
    }
};

// The bytes a BBS line keeps: everything from 1Bh up.
std::string every_line_byte() {
    std::string s;
    for (int b = 0x1B; b <= 0xFF; ++b) s += static_cast<char>(b);
    return s;
}

// The bridge's log, kept when SOLA_DIREWOLF_TRANSCRIPT names a file.
void keep_transcript(const std::string& name, const std::string& text) {
    if (const char* path = std::getenv("SOLA_DIREWOLF_TRANSCRIPT")) {
        std::ofstream(std::string(path) + "." + name, std::ios::binary) << text;
    }
}

TEST_F(OverDirewolf, ACallerPostsReadsAndLogsOutAndHearsTheMailBeacon) {
    BridgedBbs net(FASTER, "ECHO OFF\r\nBEACON EVERY 6\r\n");
    TncBridge& bridge = net.bridge;
    AgwStation caller(net.air.agw_port(1), "QA1ABC");
    caller.hear_raw_frames();
    const std::string notice = caller.connect("QA9BBS-1", WAIT_MS);
    ASSERT_NE(notice.find("CONNECTED With Station QA9BBS-1"), std::string::npos)
        << notice << net.air.log(0);
    ASSERT_TRUE(caller.wait_for(AIR_PROMPT, WAIT_MS)) << caller.received() << bridge.log();

    const std::string japanese = sjis("日本語の本文です");
    const std::string binary = every_line_byte();
    const std::string number =
        post_over_air(caller, "SB ALL", sjis("試験"), japanese + "\r" + binary + "\r", WAIT_MS);
    ASSERT_NE(number, "") << sim::escape_bytes(caller.received()) << "\n"
                          << bridge.log() << net.air.log(0) << net.air.log(1);

    const std::size_t read_from = caller.received().size();
    caller.send("R " + number + "\r");
    ASSERT_TRUE(caller.wait_for(japanese + "\r" + binary + "\r", WAIT_MS, read_from))
        << sim::escape_bytes(caller.received().substr(read_from));

    caller.send("B\r");
    EXPECT_NE(caller.wait_disconnected(WAIT_MS).find("DISCONNECTED"), std::string::npos);
    // The beacon that BT renewed at the logout, as a UI frame with its CR.
    EXPECT_TRUE(caller.wait_heard("\x03\xF0<QA9BBS SOLA> Mail For:\r none", WAIT_MS))
        << bridge.log();
    keep_transcript("caller", sim::escape_bytes(caller.received()) + "\n" + bridge.log());
}

TEST_F(OverDirewolf, TheBridgeRefusesCallsReportsAnAbsentStationAndBeacons) {
    DirewolfAir air({.modems = {"QA9DWA", "QA9DWB"}, .faster = FASTER});
    TncBridge bridge(air.agw_port(0), {"QA9BBS-1"}, FASTER);
    TcpLink host(bridge.port("QA9BBS-1"));
    host.send("ECHO OFF\rCONOK OFF\r");
    ASSERT_TRUE(bridge.wait_log("agw> x QA9BBS-1>", WAIT_MS)) << bridge.log();

    AgwStation caller(air.agw_port(1), "QA1ABC");
    caller.hear_raw_frames();
    // The DM: the modem reports a refused connect as a disconnect.
    EXPECT_NE(caller.connect("QA9BBS-1", WAIT_MS).find("DISCONNECTED From Station QA9BBS-1"),
              std::string::npos)
        << bridge.log();
    EXPECT_TRUE(host.wait_for("*** connect request: QA1ABC", WAIT_MS)) << host.received();

    host.send("C QA9NOB\r");
    EXPECT_TRUE(host.wait_for("*** retry count exceeded", 4 * WAIT_MS)) << host.received();

    host.send("\x03");
    host.send("BT hello\x16\r<0x41>\rBEACON EVERY 6\r");
    EXPECT_TRUE(caller.wait_heard("\x03\xF0hello\r<0x41>", WAIT_MS)) << bridge.log();
}

TEST_F(OverDirewolf, LinksEndCleanlyWhenTheBridgeOrTheModemRestarts) {
    DirewolfAir air({.modems = {"QA9DWA", "QA9DWB"}, .faster = FASTER});
    auto bridge =
        std::make_unique<TncBridge>(air.agw_port(0), std::vector<std::string>{"QA9BBS-1"}, FASTER);
    AgwStation caller(air.agw_port(1), "QA1ABC");
    ASSERT_NE(caller.connect("QA9BBS-1", WAIT_MS).find("CONNECTED"), std::string::npos);
    // The bridge ends its links before it goes: the caller is not left linked.
    bridge.reset();
    EXPECT_NE(caller.wait_disconnected(WAIT_MS).find("DISCONNECTED From Station QA9BBS-1"),
              std::string::npos);

    bridge =
        std::make_unique<TncBridge>(air.agw_port(0), std::vector<std::string>{"QA9BBS-1"}, FASTER);
    TcpLink host(bridge->port("QA9BBS-1"));
    ASSERT_TRUE(bridge->wait_log("agw< X QA9BBS-1> [1] \\x01", WAIT_MS)) << bridge->log();
    ASSERT_NE(caller.connect("QA9BBS-1", WAIT_MS).find("CONNECTED"), std::string::npos);
    ASSERT_TRUE(host.wait_for("*** CONNECTED to QA1ABC", WAIT_MS)) << host.received();
    // The modem goes away under a link: the TNC tells its host, and takes
    // calls again once the modem is back.
    air.restart(0);
    EXPECT_TRUE(host.wait_for("*** DISCONNECTED", WAIT_MS)) << host.received();
    ASSERT_TRUE(bridge->wait_log("agw< X QA9BBS-1> [1] \\x01", WAIT_MS)) << bridge->log();
    caller.disconnect();  // its own modem still took the link for up
    host.take();
    ASSERT_NE(caller.connect("QA9BBS-1", WAIT_MS).find("CONNECTED"), std::string::npos);
    EXPECT_TRUE(host.wait_for("*** CONNECTED to QA1ABC", WAIT_MS)) << host.received();
}

TEST_F(OverDirewolf, ACallThroughADigipeaterShowsItsPathOnBothSides) {
    DirewolfAir air({.modems = {"QA9DWA", "QA9DWB", "QA9DIG*"}, .faster = FASTER});
    TncBridge bridge(air.agw_port(0), {"QA9BBS-1"}, FASTER);
    TcpLink host(bridge.port("QA9BBS-1"));
    host.send("ECHO OFF\r");
    AgwStation caller(air.agw_port(1), "QA1ABC");
    ASSERT_NE(caller.connect("QA9BBS-1", WAIT_MS, {"QA9DIG"}).find("CONNECTED"), std::string::npos)
        << air.log(2);
    // The path the caller's SABM came by, reversed, as the TNC-2 reports it.
    EXPECT_TRUE(host.wait_for("*** CONNECTED to QA1ABC VIA QA9DIG", WAIT_MS)) << host.received();
    host.send("\x03");
    host.send("D\r");
    EXPECT_NE(caller.wait_disconnected(WAIT_MS).find("DISCONNECTED"), std::string::npos);
    ASSERT_TRUE(host.wait_for("*** DISCONNECTED", WAIT_MS));

    // And the other way: the TNC calls through the digipeater.
    caller.accept_calls();
    host.take();
    host.send("C QA1ABC VIA QA9DIG\r");
    EXPECT_NE(caller.wait_called(WAIT_MS), "") << bridge.log();
    EXPECT_TRUE(host.wait_for("*** CONNECTED to QA1ABC VIA QA9DIG", WAIT_MS)) << host.received();
}

TEST_F(OverDirewolf, TwoBbsEachBehindItsOwnModemForwardInBatchMode) {
    BridgedPair net(FASTER, "ECHO OFF\r\n");
    ASSERT_TRUE(post_bulletins(
        net, 3, [](int i) { return sjis("ニュース") + std::to_string(i) + "\r"; }, WAIT_MS))
        << net.bridge_a.log();

    run_forwarding(net.a);

    for (int i = 1; i <= 3; ++i) {
        const std::vector<StoredMessage> got =
            live_with_bid(net.b.dir(), "A" + std::to_string(i) + "_QA1BBS");
        ASSERT_EQ(got.size(), 1u) << i << "\n" << net.bridge_a.log();
        EXPECT_EQ(got[0].subject, "Bulletin " + std::to_string(i));
    }
    // The exchange went in one batch: proposals, then the texts.
    EXPECT_TRUE(in_order(net.bridge_b.log(), {"FS +++\\r", "FF\\r"})) << net.bridge_b.log();
    keep_transcript("forwarding", net.bridge_a.log() + "\n" + net.bridge_b.log());
}

}  // namespace
}  // namespace sola::e2e
