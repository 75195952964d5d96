// The audio relay between software modems, fed and heard by the test: a
// station that transmits hears nothing meanwhile, as with a radio, unless
// the relay is full duplex.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/process.h"

namespace sola::e2e {
namespace {

constexpr int RATE = 8000;

// A UDP socket on a free loopback port, where the relay sends a station's audio.
struct Ear {
    int fd = -1;
    int port = 0;
    Ear() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Ear() { ::close(fd); }
    // The samples above silence heard in `ms` of wall time.
    long loud_samples(int ms) const {
        long loud = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            std::int16_t buf[2048];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            for (ssize_t i = 0; i < n / 2; ++i)
                if (buf[i] != 0) ++loud;
        }
        return loud;
    }
};

// A transmission of `samples` at a steady level into a station's FIFO.
void transmit(const std::string& fifo, int samples) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << fifo;
    const std::vector<std::int16_t> audio(static_cast<std::size_t>(samples), 10000);
    const auto bytes = static_cast<ssize_t>(audio.size() * 2);
    EXPECT_EQ(::write(fd, audio.data(), static_cast<std::size_t>(bytes)), bytes);
    ::close(fd);
}

TEST(AudioRelay, AStationHearsNothingWhileItTransmitsUnlessFullDuplex) {
    struct Case {
        bool full_duplex;
        bool hears_the_other;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        TempDir dir;
        Ear ear0, ear1;
        ProcessOptions o;
        o.program = program_path("audiorelay");
        o.args = {"--rate",    std::to_string(RATE),
                  "--station", "tx0:" + std::to_string(ear0.port),
                  "--station", "tx1:" + std::to_string(ear1.port)};
        if (c.full_duplex) o.args.push_back("--full-duplex");
        o.cwd = dir.path();
        Process relay(o);
        ASSERT_TRUE(relay.wait_for_out("ready\n", 10000)) << relay.err();
        // Station 0 keys up for half a second; station 1 sends a short burst
        // inside it, which station 0 could hear only with full duplex.
        transmit(dir / "tx0", RATE / 2);
        transmit(dir / "tx1", RATE / 10);
        const long heard = ear0.loud_samples(1000);
        if (c.hears_the_other) {
            EXPECT_EQ(heard, RATE / 10) << "full duplex";
        } else {
            EXPECT_EQ(heard, 0) << "half duplex";
        }
        EXPECT_GT(ear1.loud_samples(100), 0);  // the other station hears the first
    }
}

}  // namespace
}  // namespace sola::e2e
