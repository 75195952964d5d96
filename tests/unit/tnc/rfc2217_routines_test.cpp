// The channel routines over an RFC 2217 channel to a scripted server: the
// modem lines the server reports reach LINKON, TNCPRESENT and CTSON, data
// crosses with 0xFF doubled, and a server that goes away and comes back is
// an absent port meanwhile, while the other ports go on.
#include <gtest/gtest.h>

#include <chrono>

#include "common/soladef.h"
#include "platform/serial/memory_channel.h"
#include "platform/serial/telnet_codec.h"
#include "server/tnc/channel_routines.h"
#include "support/loopback_server.h"

namespace sola {
namespace {

namespace tn = platform::telnet;

std::string modem_notice(std::uint8_t bits) {
    tn::Bytes b;
    tn::encode_comport(tn::cpo::NOTIFY_MODEMSTATE + tn::cpo::SERVER_OFFSET, bits, b);
    return std::string(b.begin(), b.end());
}

std::string comport(std::uint8_t cmd, std::uint8_t value) {
    tn::Bytes b;
    tn::encode_comport(cmd, value, b);
    return std::string(b.begin(), b.end());
}

class Rfc2217Routines : public ::testing::Test {
  protected:
    void SetUp() override {
        INITSOLADEF();
        KINDOFTNC[1] = 1;
        KINDOFTNC[2] = 1;
        BAUDRATE[1] = 9600;
        std::string error;
        ATTACHCHANNEL(1, platform::open_channel(
                             "rfc2217://127.0.0.1:" + std::to_string(server.port()), error));
        ASSERT_NE(PORTCHANNEL(1), nullptr) << error;
        CN = 1;
        ASSERT_TRUE(eventually([] { return GETSTAT() != 0xFF; }));
        // The server agrees to everything asked.
        server.send(std::string("\xFF\xFD\x2C\xFF\xFD\x00\xFF\xFB\x00", 9));
        ASSERT_TRUE(heard_has(comport(tn::cpo::SET_DATASIZE, 8)));  // agreed
        RSOPEN();
    }
    void TearDown() override {
        for (int p = 1; p <= 3; ++p) ATTACHCHANNEL(p, nullptr);
        CN = 0;
    }
    // Runs the port and the server until `done` holds, at most 10 s.
    template <typename F>
    bool eventually(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            CN = 1;
            if (done()) return true;
            GETSTAT();  // lets the channel read and write
            heard += server.take();
        }
        return false;
    }
    bool heard_has(const std::string& bytes) {
        return eventually([&] { return heard.find(bytes) != std::string::npos; });
    }

    testing::LoopbackServer server;
    std::string heard;  // everything the server received
};

TEST_F(Rfc2217Routines, NegotiatesAndSetsUpTheLine) {
    EXPECT_TRUE(heard_has("\xFF\xFB\x2C"));                  // WILL COM-PORT-OPTION
    EXPECT_TRUE(heard_has("\xFF\xFB\x00"));                  // WILL BINARY
    EXPECT_TRUE(heard_has(std::string("\xFF\xFD\x00", 3)));  // DO BINARY
    EXPECT_TRUE(heard_has(std::string("\xFF\xFA\x2C\x01\x00\x00\x25\x80\xFF\xF0", 10)));
    EXPECT_TRUE(heard_has(comport(tn::cpo::SET_DATASIZE, 8)));
    EXPECT_TRUE(heard_has(comport(tn::cpo::SET_CONTROL, tn::cpo::CONTROL_FLOW_HARDWARE)));
    EXPECT_TRUE(heard_has(comport(tn::cpo::SET_CONTROL, tn::cpo::CONTROL_DTR_ON)));
    EXPECT_TRUE(heard_has(comport(tn::cpo::SET_CONTROL, tn::cpo::CONTROL_RTS_ON)));
    EXPECT_TRUE(heard_has(comport(tn::cpo::PURGE_DATA, tn::cpo::PURGE_BOTH)));
    heard.clear();
    RSHOLD();
    EXPECT_TRUE(heard_has(comport(tn::cpo::SET_CONTROL, tn::cpo::CONTROL_RTS_OFF)));
    RSRELEASE();
    EXPECT_TRUE(heard_has(comport(tn::cpo::SET_CONTROL, tn::cpo::CONTROL_RTS_ON)));
}

TEST_F(Rfc2217Routines, ModemStateReachesTheLineTests) {
    constexpr std::uint8_t CD = tn::cpo::MODEM_CD, DSR = tn::cpo::MODEM_DSR,
                           CTS = tn::cpo::MODEM_CTS;
    struct Case {
        std::uint8_t bits;
        bool linkon, present, cts;
    };
    const Case cases[] = {
        {CD | DSR | CTS, true, true, true},
        {DSR, false, true, false},
        {CD | tn::cpo::MODEM_DELTA_CD, true, false, false},
        {0, false, false, false},
        {DSR | CTS | tn::cpo::MODEM_DELTA_CTS, false, true, true},
    };
    for (const auto& c : cases) {
        CLAIMLINK();  // each row is a link of its own
        // Unasked, at any time, with no answer owed.
        server.send(modem_notice(c.bits));
        EXPECT_TRUE(eventually([&] {
            return LINKON() == c.linkon && TNCPRESENT() == c.present && CTSON() == c.cts;
        })) << int(c.bits)
            << " " << LINKON() << TNCPRESENT() << CTSON();
    }
    // One caller gone and the next connected before the line was looked at:
    // two notices, or one whose change bit tells of the drop.
    for (const bool two_notices : {true, false}) {
        CLAIMLINK();
        server.send(modem_notice(CD | DSR | CTS));
        EXPECT_TRUE(eventually([] { return LINKON(); })) << two_notices;
        const std::uint8_t back = CD | DSR | CTS | tn::cpo::MODEM_DELTA_CD;
        server.send(two_notices ? modem_notice(DSR | CTS) + modem_notice(CD | DSR | CTS)
                                : modem_notice(back));
        EXPECT_TRUE(eventually([] { return !LINKON(); })) << two_notices;
        EXPECT_TRUE(CARRIERON());
    }
    server.send(comport(tn::cpo::NOTIFY_LINESTATE + tn::cpo::SERVER_OFFSET, tn::cpo::LINE_OVERRUN));
    EXPECT_TRUE(eventually([] { return (GETSTAT() & 0x10) != 0; }));
}

// Whatever went to a TNC that was off is lost, so an absence between two
// looks must still be seen; before its first report the TNC counts as there.
TEST_F(Rfc2217Routines, AnAbsenceBetweenTwoLooksIsSeen) {
    constexpr std::uint8_t DSR = tn::cpo::MODEM_DSR, CTS = tn::cpo::MODEM_CTS;
    server.send(modem_notice(CTS));
    EXPECT_TRUE(eventually([] { return TNCWASABSENT(); }));
    server.send(modem_notice(DSR | CTS));
    EXPECT_TRUE(eventually([] { return (GETSTAT() & STAT_DSR) != 0; }));  // not latched
    EXPECT_FALSE(TNCWASABSENT());
    for (const bool two_notices : {true, false}) {
        server.send(two_notices ? modem_notice(CTS) + modem_notice(DSR | CTS)
                                : modem_notice(DSR | CTS | tn::cpo::MODEM_DELTA_DSR));
        EXPECT_TRUE(eventually([] { return TNCWASABSENT(); })) << two_notices;
        EXPECT_TRUE(TNCPRESENT());
        EXPECT_FALSE(TNCWASABSENT());
    }
}

TEST_F(Rfc2217Routines, DataCrossesWithFFDoubled) {
    server.send(modem_notice(tn::cpo::MODEM_DSR | tn::cpo::MODEM_CTS));
    ASSERT_TRUE(eventually([] { return TNCPRESENT() && CTSON(); }));
    server.send(std::string("a\xFF\xFF\r\x00z", 6));
    std::string got;
    EXPECT_TRUE(eventually([&] {
        while (RSLOC()) got += READCHAR(false);
        return got.size() >= 5;
    }));
    EXPECT_EQ(got, std::string("a\xFF\r\x00z", 5));  // binary: the NUL after CR stays
    heard.clear();
    for (char c : std::string("Q\xFF\r", 3)) SENDCHAR(c, false);
    EXPECT_TRUE(heard_has("Q\xFF\xFF\r"));
}

TEST_F(Rfc2217Routines, ServerRestartIsSurvivedWhileOtherPortsGoOn) {
    auto other = std::make_unique<platform::MemoryChannel>();
    platform::MemoryChannel* port2 = other.get();
    ATTACHCHANNEL(2, std::move(other));

    server.stop();
    EXPECT_TRUE(eventually([] { return GETSTAT() == 0xFF; }));
    EXPECT_FALSE(TNCPRESENT());
    SENDCHAR('x', false);  // dropped at once, not waited on

    CN = 2;
    port2->inject("k");
    ASSERT_TRUE(RSLOC());
    EXPECT_EQ(READCHAR(false), 'k');
    SENDCHAR('m', false);
    EXPECT_EQ(port2->take_sent(), "m");

    server.restart();
    EXPECT_TRUE(eventually([] { return GETSTAT() != 0xFF; }));
    // The new connection gets the whole set-up again, and data flows.
    EXPECT_TRUE(heard_has("\xFF\xFB\x2C"));
    server.send("\xFF\xFD\x2C");
    EXPECT_TRUE(heard_has(std::string("\xFF\xFA\x2C\x01\x00\x00\x25\x80\xFF\xF0", 10)));
    heard.clear();
    SENDCHAR('y', false);
    EXPECT_TRUE(heard_has("y"));
}

}  // namespace
}  // namespace sola
