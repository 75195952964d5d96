// What one client can make tncsim hold: a client that sends without pause
// and never reads, on a TNC's port, on the caller port and on the control
// port. tncsim keeps answering its other clients meanwhile and its memory
// stays small.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/flood_peer.h"
#include "support/tncsim_client.h"

namespace sola::e2e {
namespace {

constexpr long RSS_LIMIT_KIB = 64 * 1024;

// Sends text without a line end to 127.0.0.1:port as fast as it is taken,
// never reading, until stopped.
class Flooder {
  public:
    explicit Flooder(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        thread_ = std::thread([this] {
            const std::string chunk(65536, 'x');
            while (!stop_) {
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = ::send(fd_, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent_ += static_cast<std::uint64_t>(n);
            }
        });
    }
    ~Flooder() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::uint64_t sent() const { return sent_; }

  private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::thread thread_;
};

TEST(TncSimInput, AClientThatNeverPausesIsHeldBack) {
    for (const char* where : {"tnc", "caller", "control"}) {
        SCOPED_TRACE(where);
        TncSim sim({.tncs = {"JA1BBS"}, .env = {small_asan_quarantine()}});
        const std::string w = where;
        const int port = w == "tnc"      ? sim.tnc_port("JA1BBS")
                         : w == "caller" ? sim.caller_port()
                                         : sim.control_port();
        Flooder flood(port);
        long most_kib = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            ASSERT_EQ(sim.control("STATE JA1BBS").rfind("OK", 0), 0u);
            most_kib = std::max(most_kib, resident_kib(sim.process().pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_GT(flood.sent(), 0u);
        EXPECT_LT(most_kib, RSS_LIMIT_KIB)
            << "tncsim grew to " << most_kib << " KiB after " << flood.sent() / 1024 << " KiB sent";
    }
}

}  // namespace
}  // namespace sola::e2e
