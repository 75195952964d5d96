// Three ports busy at once, end to end: the real server with three
// simulated TNCs over RFC 2217 and the air unlimited, 99,999 records in
// SOLA.DIR. The caller on port 1 lists the whole base (L 1 99999) over and
// over; the caller on port 2 posts bulletins; the caller on port 3 reads.
// The figure: how long each command line of ports 2 and 3 waits for the
// first line of its answer while port 1 lists, as median, 99th percentile
// and maximum (budget 100 ms), and how fast port 1 lists meanwhile.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_installation.h"
#include "support/bbs_fixture.h"

using namespace sola::e2e;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double BUDGET_MS = 100;
constexpr int SECONDS = 30;
constexpr int FIRST = 3;     // after the setup tool's two seed records
constexpr int LAST = 99999;  // the highest message number
constexpr int FREE = 90001;  // 90001 to 94999 are free slots, for the postings
constexpr int FREE_END = 94999;
const std::string PROMPT = " >\r\n";

std::string records() {
    return sola::bench::bulletin_records(FIRST, LAST,
                                         [](int n) { return n < FREE || n > FREE_END; });
}

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

std::atomic<bool> running{true};
std::mutex gathered;
std::vector<double> latencies;
std::map<std::string, std::vector<double>> by_command;
std::atomic<long> listed_bytes{0};
std::atomic<int> listings{0};
std::atomic<int> failures{0};

// Sends a command line and waits for the first line of its answer (its
// latency, noted under `what`) and then for `until`.
bool command(Caller& c, const std::string& what, const std::string& line,
             const std::string& until) {
    c.link().take();
    const auto sent = Clock::now();
    c.send_line(line);
    if (!c.wait_for("\r\n", 10000)) {
        std::printf("busy_ports: no answer to %s: %s\n", line.c_str(), c.link().received().c_str());
        return false;
    }
    const double ms = ms_since(sent);
    {
        std::lock_guard<std::mutex> lock(gathered);
        latencies.push_back(ms);
        by_command[what].push_back(ms);
    }
    if (c.wait_for(until, 10000)) return true;
    std::printf("busy_ports: %s: no end of the answer: %s\n", line.c_str(),
                c.link().received().c_str());
    return false;
}

void lister(Caller& c) {
    while (running) {
        c.link().take();
        c.send_line("L 1 99999");
        std::string tail;
        while (running) {
            c.link().read_for(50);
            const std::string got = c.link().take();
            listed_bytes += static_cast<long>(got.size());
            tail = (tail + got).substr(std::max<std::size_t>(tail.size() + got.size(), 8) - 8);
            if (tail.find(PROMPT) != std::string::npos) break;
        }
        if (running) ++listings;
    }
}

void poster(Caller& c) {
    for (int i = 0; running; ++i) {
        if (!command(c, "SB", "SB ALL", "Subject:\r\n") ||
            !command(c, "subject", "Busy ports " + std::to_string(i), "\r\n")) {
            ++failures;
            return;
        }
        // The text and its end in one write: two small writes would meet
        // the caller side's Nagle delay, not the server's.
        if (!command(c, "text, /EX", "A line of text.\r\n/EX", PROMPT)) {
            ++failures;
            return;
        }
    }
}

void reader(Caller& c) {
    for (int i = 0; running; ++i) {
        if (!command(c, "R", i % 2 == 0 ? "R 1" : "R 2", PROMPT) ||
            !command(c, "JP", "JP", PROMPT)) {
            ++failures;
            return;
        }
    }
}

}  // namespace

int main() {
    BbsFixture bbs({.ports = 3, .config = {"TIMEOUT 5"}});
    bbs.prepare();
    bbs.dir().write("dat/SOLA.DIR", bbs.dir().read("dat/SOLA.DIR") + records());
    bbs.dir().write("dat/SOLA.NUM", std::to_string(FREE) + "\r\n");
    bbs.start();

    auto list_caller = bbs.call("QA1ABC", 1);
    auto post_caller = bbs.call("QA2XYZ", 2);
    auto read_caller = bbs.call("QA3DEF", 3);
    for (Caller* c : {list_caller.get(), post_caller.get(), read_caller.get()})
        if (!c->wait_for(PROMPT, 30000)) {
            std::printf("busy_ports: no prompt\n");
            return 1;
        }

    std::thread l(lister, std::ref(*list_caller));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the listing under way
    std::thread p(poster, std::ref(*post_caller));
    std::thread r(reader, std::ref(*read_caller));
    const auto start = Clock::now();
    while (ms_since(start) < SECONDS * 1000) {
        bbs.server().out();  // keeps the server's console pipe from filling
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    running = false;
    p.join();
    r.join();
    l.join();

    if (latencies.empty() || failures > 0) {
        std::printf("busy_ports: %zu answers, %d callers stopped waiting\n", latencies.size(),
                    failures.load());
        return 1;
    }
    const double seconds = ms_since(start) / 1000;
    std::printf(
        "busy_ports: ports 2 and 3 posting and reading while port 1 lists "
        "L 1 99999 over %d records, air unlimited, %.0f s\n",
        LAST - FIRST + 3, seconds);
    std::printf(
        "  %zu command lines, first answer line: median %.1f ms, 99th percentile "
        "%.1f ms, max %.1f ms (budget %.0f ms): %s\n",
        latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99),
        percentile(latencies, 1.0), BUDGET_MS,
        percentile(latencies, 1.0) <= BUDGET_MS ? "within budget" : "OVER BUDGET");
    for (const auto& [what, v] : by_command)
        std::printf("    %-10s %5zu: median %5.1f ms, 99th percentile %5.1f ms, max %5.1f ms\n",
                    what.c_str(), v.size(), percentile(v, 0.5), percentile(v, 0.99),
                    percentile(v, 1.0));
    std::printf("  port 1 listed %.0f bytes/s (%d whole listings)\n",
                static_cast<double>(listed_bytes) / seconds, listings.load());
    return 0;
}
