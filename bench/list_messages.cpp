// L over 10,000 messages, end to end: the real server behind a simulated
// TNC with the air unlimited, 10,000 bulletins on the caller's board laid
// into SOLA.DIR before the start. The figure: from the L line leaving the
// caller to the last list line arriving, and the lines per second.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_installation.h"
#include "support/bbs_fixture.h"

using namespace sola::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int MESSAGES = 10000;
constexpr int FIRST = 3;  // after the setup tool's two seed records

std::string records() {
    return sola::bench::bulletin_records(FIRST, FIRST + MESSAGES - 1, [](int) { return true; });
}

}  // namespace

int main() {
    BbsFixture bbs({.config = {"TIMEOUT 5"}});
    bbs.prepare();
    bbs.dir().write("dat/SOLA.DIR", bbs.dir().read("dat/SOLA.DIR") + records());
    bbs.dir().write("dat/SOLA.NUM", std::to_string(FIRST + MESSAGES) + "\r\n");
    bbs.start();

    auto caller = bbs.call("QA1ABC");
    if (!caller->wait_for(" >\r\n", 20000)) {
        std::printf("list_messages: no prompt\n");
        return 1;
    }
    caller->link().take();
    const auto sent = Clock::now();
    caller->send_line("L 1 99999");
    const std::string last = "    3 B";
    for (int waited = 0; !caller->wait_for(last, 1000); ++waited) {
        bbs.server().out();  // keeps the server's console pipe from filling
        if (waited > 600) {
            std::printf("list_messages: the listing did not end\n");
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    const std::size_t bytes = caller->link().received().size();
    std::printf(
        "list_messages: L over %d messages, air unlimited: last line after %.2f s "
        "(%.0f lines/s, %.0f bytes/s)\n",
        MESSAGES, seconds, MESSAGES / seconds, static_cast<double>(bytes) / seconds);

    // The same walk with a filter that no message passes: the scan alone.
    if (!caller->wait_for(" >\r\n", 20000)) return 1;
    caller->link().take();
    const auto scan = Clock::now();
    caller->send_line("L 1 99999 > NOBODY");
    if (!caller->wait_for(" >\r\n", 600000)) {
        std::printf("list_messages: the filtered listing did not end\n");
        return 1;
    }
    std::printf("  the same range with a filter no message passes: %.2f s\n",
                std::chrono::duration<double>(Clock::now() - scan).count());
    return 0;
}
