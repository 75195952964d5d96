// The network channels against a scripted loopback server: the DEVICE value
// forms, the plain TCP stream, and the RFC 2217 client's tolerance of
// servers that answer nothing or keep a direction out of binary mode.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/serial/channel.h"
#include "support/loopback_server.h"

namespace sola::platform {
namespace {

using sola::testing::LoopbackServer;

// One client channel joined to its own server. The server is declared first because the
// constructor needs its port, and so it also outlives the channel.
struct Link {
    LoopbackServer server;
    std::unique_ptr<Channel> ch;
    std::string heard;

    explicit Link(const std::string& scheme) {
        std::string error;
        ch = open_channel(scheme + "://127.0.0.1:" + std::to_string(server.port()), error);
    }
    // Polls until done() holds or ten seconds pass. Each round also drives the channel and
    // collects what the server received into heard, so a test must wait through here for anything
    // to move.
    template <typename F>
    bool eventually(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            ch->tx_empty();  // keeps the channel going
            heard += server.take();
        }
        return false;
    }
    // Searches everything heard so far, so a test clears heard first when older bytes could match.
    bool heard_has(const std::string& bytes) {
        return eventually([&] { return heard.find(bytes) != std::string::npos; });
    }
    // Drains whatever is there on each round, so the result may be longer than n, or shorter after
    // a timeout; comparing the whole string catches both.
    std::string read(std::size_t n) {
        std::string got;
        eventually([&] {
            std::uint8_t b = 0;
            while (ch->read_byte(b)) got.push_back(static_cast<char>(b));
            return got.size() >= n;
        });
        return got;
    }
    void write(const std::string& bytes) {
        for (char c : bytes) ch->write_byte(static_cast<std::uint8_t>(c));
    }
};

TEST(OpenChannel, DeviceValues) {
    // A well-formed value yields a channel although the test starts no server for it; whether the
    // line is up shows later, through exists(). Ports run from 1 to 65535, so 0 and 65536 fail, as
    // does trailing text such as "7x". Each refusal must also fill in the error text.
    const std::pair<const char*, bool> cases[] = {
        {"tcp://127.0.0.1:1", true},
        {"rfc2217://localhost:7001", true},
        {"rfc2217://[::1]:7001", true},
        {"tcp://", false},
        {"tcp://host", false},
        {"tcp://:5", false},
        {"tcp://h:0", false},
        {"tcp://h:65536", false},
        {"tcp://h:7x", false},
        {"udp://h:1", false},
        {"", false},
        {"/nonexistent/ttyS9", false},
    };
    for (auto [value, ok] : cases) {
        std::string error;
        auto ch = open_channel(value, error);
        EXPECT_EQ(ch != nullptr, ok) << value;
        if (!ok) {
            EXPECT_FALSE(error.empty()) << value;
        }
    }
}

TEST(TcpChannel, PlainBytesAndFixedLines) {
    Link l("tcp");
    // Both ends have to see the connection, since either may notice it first.
    ASSERT_TRUE(l.eventually([&] { return l.ch->exists() && l.server.connected(); }));
    EXPECT_TRUE(l.ch->dsr());
    EXPECT_TRUE(l.ch->cts());
    EXPECT_FALSE(l.ch->dcd());
    // The length is given because the NUL would otherwise end the string early.
    l.write(std::string("\xFF\r\x00", 3));
    EXPECT_TRUE(l.heard_has(std::string("\xFF\r\x00", 3)));
    EXPECT_EQ(l.heard.size(), 3u);  // nothing added: no Telnet here
    l.server.send(std::string("\xFF\xFF\x00", 3));
    EXPECT_EQ(l.read(3), std::string("\xFF\xFF\x00", 3));
}

TEST(TcpChannel, DropCountsAsAbsentUntilReconnected) {
    Link l("tcp");
    ASSERT_TRUE(l.eventually([&] { return l.ch->exists() && l.server.connected(); }));
    l.server.stop();
    EXPECT_TRUE(l.eventually([&] { return !l.ch->exists(); }));
    l.ch->write_byte('x');  // to a dead line: gone, and no wait
    l.server.restart();
    EXPECT_TRUE(l.eventually([&] { return l.ch->exists() && l.server.connected(); }));
    // From here only "ok" may arrive; a stale 'x' delivered late would break the exact comparison
    // below.
    l.heard.clear();
    l.write("ok");
    EXPECT_TRUE(l.heard_has("ok"));
    EXPECT_EQ(l.heard, "ok");
}

TEST(Rfc2217Channel, DataFlowsWithoutAnyAnswer) {
    Link l("rfc2217");
    ASSERT_TRUE(l.eventually([&] { return l.ch->exists() && l.server.connected(); }));
    l.write("go\r");
    EXPECT_TRUE(l.heard_has("go\r"));
    // Until the server says otherwise the lines count as a device that
    // cannot tell: DSR and CTS on, carrier off.
    EXPECT_TRUE(l.ch->dsr());
    EXPECT_TRUE(l.ch->cts());
    EXPECT_FALSE(l.ch->dcd());
}

TEST(Rfc2217Channel, NonBinaryPeerGetsCrNul) {
    Link l("rfc2217");
    ASSERT_TRUE(l.eventually([&] { return l.ch->exists() && l.server.connected(); }));
    // Wait for the request to arrive, so that the WONT and DONT sent next are answers to it.
    ASSERT_TRUE(l.heard_has(std::string("\xFF\xFD\x00", 3)));  // our DO BINARY
    // Refused both ways, then a line padded the NVT way.
    l.server.send(
        std::string("\xFF\xFC\x00\xFF\xFE\x00"
                    "a\r\x00"
                    "b",
                    10));
    // Six of the ten bytes are the two refusals, leaving a, CR, NUL, b. With binary refused, the
    // NUL after CR is padding and is dropped, so three bytes remain.
    EXPECT_EQ(l.read(3), "a\rb");
    l.heard.clear();
    l.write("c\r");
    // The sending direction was refused as well, so a CR going out gains a NUL.
    EXPECT_TRUE(l.heard_has(std::string("c\r\x00", 3)));
}

TEST(Rfc2217Channel, HeldSendsNothingButTheRtsCommand) {
    Link l("rfc2217");
    ASSERT_TRUE(l.eventually([&] { return l.ch->exists() && l.server.connected(); }));
    l.server.send("\xFF\xFD\x2C");                             // DO COM-PORT-OPTION
    // The frame is IAC SB, option 2C, command 05 (SET-CONTROL), the value, then IAC SE. Value 0B
    // switches RTS on and 0C switches it off.
    ASSERT_TRUE(l.heard_has("\xFF\xFA\x2C\x05\x0B\xFF\xF0"));  // RTS on
    l.heard.clear();
    l.ch->hold();
    EXPECT_FALSE(l.ch->tx_ready());
    l.write("held");
    EXPECT_TRUE(l.heard_has("\xFF\xFA\x2C\x05\x0C\xFF\xF0"));  // RTS off
    // The RTS command has already passed, so the channel was being driven while the data stayed
    // queued.
    EXPECT_EQ(l.heard.find("held"), std::string::npos);
    // On release the RTS command must go out first, with the queued bytes directly behind it; the
    // search string joins the two to check that order.
    l.ch->release();
    EXPECT_TRUE(
        l.heard_has("\xFF\xFA\x2C\x05\x0B\xFF\xF0"
                    "held"));
}

TEST(Rfc2217Channel, ServerFlowControlStopsAndResumesSending) {
    Link l("rfc2217");
    ASSERT_TRUE(l.eventually([&] { return l.ch->exists() && l.server.connected(); }));
    // Server-to-client codes are the client's plus 100, so suspend is 108 (6C) and resume 109
    // (6D). tx_ready changes only once the channel has read the command, hence the wait.
    l.server.send("\xFF\xFA\x2C\x6C\xFF\xF0");  // FLOWCONTROL-SUSPEND
    EXPECT_TRUE(l.eventually([&] { return !l.ch->tx_ready(); }));
    l.server.send("\xFF\xFA\x2C\x6D\xFF\xF0");  // FLOWCONTROL-RESUME
    EXPECT_TRUE(l.eventually([&] { return l.ch->tx_ready(); }));
}

}  // namespace
}  // namespace sola::platform
