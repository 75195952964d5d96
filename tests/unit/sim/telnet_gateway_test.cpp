// A BBS behind a telnet gateway, on the air for a simulated TNC: calling
// it logs in for the caller and hides the login; its own TCP call becomes
// a station calling the TNC; either end hanging up ends the other.
#include "sim/telnet_gateway.h"

#include <gtest/gtest.h>
#include <poll.h>

#include "sim/net.h"
#include "tnc_fixture.h"

namespace sola::sim {
namespace {

struct GatewayBench {
    Air air;
    TelnetGateway gateway{air.radio};
    std::unique_ptr<Tnc> tnc = air.tnc("QA1BBS-1");
    Listener bbs_port{0};

    // Serves the gateway's sockets until nothing more is ready.
    void pump() {
        for (int round = 0; round < 20; ++round) {
            std::vector<pollfd> fds;
            for (const auto& [fd, out] : gateway.fds())
                fds.push_back({fd, static_cast<short>(POLLIN | (out ? POLLOUT : 0)), 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) break;
            for (const pollfd& p : fds) {
                if (p.revents != 0)
                    gateway.ready(p.fd, (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0,
                                  (p.revents & POLLOUT) != 0, air.now);
            }
            gateway.service(air.now);
            air.settle();
        }
    }
    // What the BBS's end of a connection has been sent.
    std::string bbs_reads(Connection& bbs) {
        pump();
        std::string got;
        for (int i = 0; i < 10 && got.empty(); ++i) {
            bbs.read_some(got);
            if (got.empty()) pump();
        }
        return got;
    }
    // The TNC calls the BBS's station; the BBS's end of the telnet
    // connection that the gateway opened.
    std::unique_ptr<Connection> call_bbs(const std::string& password) {
        gateway.dial_out("QB1FBB", bbs_port.port(), {"QA1BBS", password});
        air.type(*tnc, "C QB1FBB\r");
        pump();
        return std::make_unique<Connection>(bbs_port.accept_one());
    }
    void bbs_says(Connection& bbs, std::string_view text) {
        bbs.write(text);
        bbs.flush();
        pump();
    }
};

TEST(TelnetGateway, CallingTheBbsLogsInOutOfSight) {
    GatewayBench b;
    auto call = b.call_bbs("secret");
    Connection& bbs = *call;
    ASSERT_TRUE(bbs.open());
    EXPECT_EQ(b.air.shown(*b.tnc), "\r\n*** CONNECTED to QB1FBB\r\n");

    b.air.type(*b.tnc, "early\r");  // typed before the login is done
    b.bbs_says(bbs, "\xFF\xFC\x01\r\nQB1FBB BBS. TELNET Access\r\n\r\nCallsign : ");
    EXPECT_EQ(b.bbs_reads(bbs), "QA1BBS\r");
    b.bbs_says(bbs, "Password : ");
    EXPECT_EQ(b.bbs_reads(bbs), "secret\r");
    b.bbs_says(bbs, "\r\nLogon Ok. Type NP to change password.\r\n\r\n[FBB-7.0.11-AFHM$]\r\n");
    EXPECT_EQ(b.bbs_reads(bbs), "early\r");
    b.bbs_says(bbs, "QB1FBB BBS>\r\n");
    EXPECT_EQ(b.air.shown(*b.tnc), "[FBB-7.0.11-AFHM$]\r\nQB1FBB BBS>\r\n");

    b.air.type(*b.tnc, "FF\r");
    EXPECT_EQ(b.bbs_reads(bbs), "FF\r");
    bbs.close();
    b.pump();
    b.air.settle();
    EXPECT_EQ(b.air.shown(*b.tnc), "*** DISCONNECTED\r\ncmd:");
}

TEST(TelnetGateway, AnUnexpectedAnswerToTheLoginReachesTheAir) {
    GatewayBench b;
    auto call = b.call_bbs("wrong");
    Connection& bbs = *call;
    b.air.shown(*b.tnc);
    b.bbs_says(bbs, "Callsign : ");
    b.bbs_says(bbs, "Password : ");
    b.bbs_says(bbs, "\r\nInvalid password\r\n");
    EXPECT_EQ(b.air.shown(*b.tnc), "Invalid password\r\n");
}

TEST(TelnetGateway, TheBbsCallingOutBecomesAStationCallingTheTnc) {
    GatewayBench b;
    const int port = b.gateway.dial_in("QB1FBB", b.tnc->callsign(), 0);
    Connection bbs(connect_loopback(port));
    ASSERT_TRUE(bbs.open());
    b.bbs_says(bbs, "V text\r\n");  // typed before the link is up
    b.pump();
    b.air.settle();
    EXPECT_EQ(b.air.shown(*b.tnc), "\r\n*** CONNECTED to QB1FBB\r\nV text\r\n");

    // A second call while the first is up is turned away.
    Connection second(connect_loopback(port));
    EXPECT_EQ(b.bbs_reads(second), "");
    std::string ignored;
    EXPECT_FALSE(second.read_some(ignored));

    b.air.type(*b.tnc, "[SOLA-1.98h-FH$]\r");
    EXPECT_EQ(b.bbs_reads(bbs), "[SOLA-1.98h-FH$]\r");
    b.air.type(*b.tnc, "\x03");
    b.air.pass(1500);
    b.air.type(*b.tnc, "D\r");
    b.air.pass(100);
    b.pump();
    std::string rest;
    EXPECT_FALSE(bbs.read_some(rest)) << "the BBS's connection stays open";
}

}  // namespace
}  // namespace sola::sim
