// Bytes per second through SENDCHAR and READCHAR over a loopback RFC 2217
// channel with no speed limit, and the CPU the port spends per byte. A
// thread plays the remote serial server: it agrees to COM-PORT-OPTION and
// binary mode and echoes every data byte. The budget is 100 times what a
// 9600 bit/s line carries (960 bytes a second).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "common/soladef.h"
#include "platform/serial/telnet_codec.h"
#include "server/tnc/channel_routines.h"

using namespace sola;
namespace tn = sola::platform::telnet;

namespace {

constexpr double BUDGET_BYTES_PER_SECOND = 96000;
constexpr int BYTES = 2'000'000;

// Accepts one client and echoes its data, 0xFF included, until it leaves.
void echo_server(int listener, std::atomic<bool>& stop) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    tn::Bytes hello;
    tn::encode_option(tn::DO, tn::OPT_COMPORT, hello);
    tn::encode_option(tn::WILL, tn::OPT_BINARY, hello);
    tn::encode_option(tn::DO, tn::OPT_BINARY, hello);
    ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    tn::Decoder decoder;
    tn::Bytes data, wire;
    std::vector<tn::Event> events;
    std::uint8_t buf[65536];
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.clear();
        events.clear();
        wire.clear();
        decoder.decode(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), data,
                       events);
        tn::encode_data(data, wire);
        for (std::size_t off = 0; off < wire.size();) {
            const ssize_t w = ::send(fd, wire.data() + off, wire.size() - off, MSG_NOSIGNAL);
            if (w <= 0) break;
            off += static_cast<std::size_t>(w);
        }
    }
    ::close(fd);
}

double thread_cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

int main() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::atomic<bool> stop{false};
    std::thread server(echo_server, listener, std::ref(stop));

    INITSOLADEF();
    CN = 1;
    CRTF = 0;  // the monitor shows the console: nothing to draw for port 1
    KINDOFTNC[1] = 1;
    BAUDRATE[1] = 9600;
    DEVICE[1] = "rfc2217://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    RSOPEN();
    while (GETSTAT() == 0xFF) ::poll(nullptr, 0, 1);

    // Every byte value, 0xFF (doubled on the wire) among them; line feeds
    // are never sent, so the pattern leaves them out.
    std::string pattern;
    for (int b = 0; b < 256; ++b) {
        if (b != 0x0A) pattern.push_back(static_cast<char>(b));
    }
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = thread_cpu_seconds();
    long sent = 0, received = 0, wrong = 0;
    while (received < BYTES) {
        if (sent < BYTES && sent - received < 8192) {
            SENDCHAR(pattern[static_cast<std::size_t>(sent % pattern.size())], true);
            ++sent;
        }
        while (RSLOC()) {
            const char c = READCHAR(true);
            if (c != pattern[static_cast<std::size_t>(received % pattern.size())]) ++wrong;
            ++received;
        }
    }
    const double cpu = thread_cpu_seconds() - c0;
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stop = true;
    ATTACHCHANNEL(1, nullptr);
    server.join();
    ::close(listener);

    const double rate = BYTES / secs;
    std::printf(
        "channel throughput: %.0f bytes/s each way over RFC 2217 loopback "
        "(budget > %.0f), %.2f us CPU per byte sent and received, %ld wrong\n",
        rate, BUDGET_BYTES_PER_SECOND, cpu * 1e6 / BYTES, wrong);
    return rate > BUDGET_BYTES_PER_SECOND && wrong == 0 ? 0 : 1;
}
