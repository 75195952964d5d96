// Postings per second, end to end: one caller through a simulated TNC with
// the air unlimited posts short bulletins one after another (S line,
// subject, three text lines, "/ex") and waits for the prompt after each.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/bbs_fixture.h"

using namespace sola::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int POSTINGS = 100;

}  // namespace

int main() {
    BbsFixture bbs({.config = {"TIMEOUT 5"}});
    bbs.start();
    auto caller = bbs.call("QA1ABC");
    if (!caller->wait_for(" >\r\n", 20000)) {
        std::printf("post_rate: no prompt\n");
        return 1;
    }
    // Time from each line's sending to its answer: the S line to
    // "Subject:", the subject to "Pse Message #", "/ex" to the prompt.
    double phase[3] = {0, 0, 0};
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    };
    // For comparison: a line that only earns "*** What?" and the prompt.
    double what = 0;
    for (int i = 0; i < 20; ++i) {
        caller->link().take();
        const auto t = Clock::now();
        caller->send_line("?");
        if (!caller->wait_for(" >\r\n", 20000)) return 1;
        what += since(t) / 20;
    }
    const auto start = Clock::now();
    for (int i = 0; i < POSTINGS; ++i) {
        bbs.server().out();  // keeps the server's console pipe from filling
        caller->link().take();
        auto t = Clock::now();
        caller->send_line("SB ALL $BENCH" + std::to_string(i));
        if (!caller->wait_for("Subject:\r\n", 20000)) {
            std::printf("post_rate: no subject prompt at posting %d\n", i);
            return 1;
        }
        phase[0] += since(t);
        t = Clock::now();
        caller->send_line("Benchmark posting " + std::to_string(i));
        if (!caller->wait_for("Pse Message #", 20000)) return 1;
        phase[1] += since(t);
        caller->send_line("The first line of a short bulletin.");
        caller->send_line("The second line of a short bulletin.");
        caller->send_line("The third line of a short bulletin.");
        t = Clock::now();
        caller->send_line("/ex");
        if (!caller->wait_for(" >\r\n", 20000)) {
            std::printf("post_rate: no prompt after posting %d\n", i);
            return 1;
        }
        phase[2] += since(t);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "post_rate: %d bulletins through the simulator, air unlimited: %.2f s, "
        "%.1f postings/s\n",
        POSTINGS, seconds, POSTINGS / seconds);
    std::printf(
        "  mean answer: S line %.1f ms, subject %.1f ms, /ex to the prompt %.1f ms "
        "(a line answered \"*** What?\": %.1f ms)\n",
        phase[0] / POSTINGS, phase[1] / POSTINGS, phase[2] / POSTINGS, what);
    return 0;
}
