// A command on one port answered while another port streams a long help
// text, end to end: the real server with two simulated TNCs over RFC 2217,
// both callers at tncsim's caller port. The caller on port 1 asks for a
// help text of some 1.3 MB; while it streams, the caller on port 2 types JP
// twenty times. The figures: from the JP line leaving the caller to the
// first line of its answer (budget 100 ms) and to the next prompt, and how
// fast port 1 streamed meanwhile. Run once with the air unlimited and once
// with port 1's TNC passing 960 bytes a second (a 9600 bit/s line).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/bbs_fixture.h"

using namespace sola::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double BUDGET_MS = 100;
constexpr int COMMANDS = 20;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

bool run(const char* label, long port1_speed) {
    BbsFixture bbs({.ports = 2});
    std::string help = "@_@\r\n";
    for (int i = 0; i < 20000; ++i)
        help +=
            "Line " + std::to_string(i) + " of the general help, long enough to fill the link.\r\n";
    bbs.dir().write("hlp/SOLA.HLP", help);
    bbs.start();
    if (port1_speed > 0)
        bbs.control("FAULT " + bbs.tnc_call(1) + " SPEED " + std::to_string(port1_speed));

    auto streamer = bbs.call("QA1ABC", 1);
    auto asker = bbs.call("QA2XYZ", 2);
    if (!streamer->wait_for(" >\r\n", 20000) || !asker->wait_for(" >\r\n", 20000)) {
        std::printf("port_latency: no prompt\n");
        return false;
    }
    streamer->send_line("H");
    if (!streamer->wait_for("Line 50 ", 20000)) {
        std::printf("port_latency: the help did not start\n");
        return false;
    }
    const std::size_t streamed_before = streamer->link().received().size();
    const auto streaming_since = Clock::now();

    std::vector<double> first, whole;
    for (int i = 0; i < COMMANDS; ++i) {
        asker->link().take();
        const auto sent = Clock::now();
        asker->send_line("JP");
        if (!asker->wait_for("Port[", 10000)) break;
        first.push_back(ms_since(sent));
        if (!asker->wait_for(" >\r\n", 10000)) break;
        whole.push_back(ms_since(sent));
        streamer->link().read_for(50);  // keep reading the stream between commands
    }
    streamer->link().read_for(1);
    const double seconds = ms_since(streaming_since) / 1000;
    const double rate =
        static_cast<double>(streamer->link().received().size() - streamed_before) / seconds;
    const bool still_streaming =
        streamer->link().received().find("Line 19999 ") == std::string::npos;
    if (first.size() < COMMANDS) {
        std::printf("port_latency (%s): only %zu of %d answers came\n", label, first.size(),
                    COMMANDS);
        return false;
    }
    std::printf("port_latency (%s): JP on port 2 while port 1 streams help at %.0f bytes/s%s\n",
                label, rate, still_streaming ? "" : " (the help ended during the run)");
    std::printf("  first answer line: median %.1f ms, max %.1f ms (budget %.0f ms)\n",
                percentile(first, 0.5), percentile(first, 1.0), BUDGET_MS);
    std::printf("  up to the next prompt: median %.1f ms, max %.1f ms\n", percentile(whole, 0.5),
                percentile(whole, 1.0));
    std::printf("  %s\n", percentile(first, 1.0) <= BUDGET_MS ? "within budget" : "OVER BUDGET");
    return true;
}

}  // namespace

int main() {
    const bool ok = run("air unlimited", 0) && run("port 1 at 960 bytes/s", 960);
    return ok ? 0 : 1;
}
