// Commands on ports 1 and 2 while the device of port 3 floods the server,
// end to end: the real server, two simulated TNCs over RFC 2217 and a TCP
// "TNC" on port 3 that sends text without pause. The figures: from a JP
// line leaving the caller to the next prompt (the largest is the one that
// matters), the server's resident memory, and how fast port 3 was read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"
#include "support/flood_peer.h"

using namespace sola::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int COMMANDS = 40;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

int main() {
    FloodPeer flood;
    BbsFixture bbs(
        {.ports = 2, .config = {"DEVICE3 tcp://127.0.0.1:" + std::to_string(flood.port())}});
    bbs.start();
    auto one = bbs.call("QA1ABC", 1);
    auto two = bbs.call("QA2ABC", 2);
    if (!one->wait_for(" >\r\n", 20000) || !two->wait_for(" >\r\n", 20000)) {
        std::printf("flood_latency: no prompt\n");
        return 1;
    }
    const std::uint64_t flooded_before = flood.sent();
    const auto since = Clock::now();
    std::vector<double> took;
    long most_kib = 0;
    for (int i = 0; i < COMMANDS; ++i) {
        Caller& c = i % 2 == 0 ? *one : *two;
        c.link().take();
        const auto sent = Clock::now();
        c.send_line("JP");
        if (!c.wait_for(" >\r\n", 10000)) {
            std::printf("flood_latency: no answer to command %d\n", i + 1);
            return 1;
        }
        took.push_back(ms_since(sent));
        most_kib = std::max(most_kib, resident_kib(bbs.server().pid()));
    }
    const double seconds = ms_since(since) / 1000;
    std::sort(took.begin(), took.end());
    std::printf("flood_latency: JP on ports 1 and 2 while port 3's device floods\n");
    std::printf("  answer to the next prompt: median %.1f ms, max %.1f ms over %d commands\n",
                took[took.size() / 2], took.back(), COMMANDS);
    std::printf("  server resident memory: at most %ld KiB\n", most_kib);
    std::printf("  port 3's flood taken in at %.0f KiB/s\n",
                static_cast<double>(flood.sent() - flooded_before) / 1024 / seconds);
    return 0;
}
